#pragma once
// The application server's dual interface, as the dialog calls it and as our reference server
// implements it. For binary compatibility with existing servers the methods follow IDispatch's
// in this order, with dispatch identifiers 20000000 to 20000006. Every method returns an
// HRESULT and its result, where it has one, as the last [out, retval] VARIANT*.
// The dialog calls only AS_GetRecords.
#include <oaidl.h>

// {1AEFCC20-7A24-11D2-98B0-C69BEB4B5B6D}
inline constexpr IID IID_IAppServer = {0x1AEFCC20, 0x7A24, 0x11D2, {0x98, 0xB0, 0xC6, 0x9B, 0xEB, 0x4B, 0x5B, 0x6D}};

enum AppServerDispId : DISPID {
    DISPID_AS_ApplyUpdates = 20000000,
    DISPID_AS_GetRecords = 20000001,
    DISPID_AS_DataRequest = 20000002,
    DISPID_AS_GetProviderNames = 20000003,
    DISPID_AS_GetParams = 20000004,
    DISPID_AS_RowRequest = 20000005,
    DISPID_AS_Execute = 20000006,
};

// AS_GetRecords options and counts the dialog uses.
constexpr long kGetRecordsAll = -1;          // Count: every row
constexpr long kGetRecordsMetadata = 1;      // Options: include column metadata
constexpr long kGetRecordsReset = 2;         // Options: the reset request (Count 0)

struct IAppServer : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE AS_ApplyUpdates(BSTR ProviderName, VARIANT Delta, long MaxErrors,
                                                      long* ErrorCount, VARIANT* OwnerData,
                                                      VARIANT* Result) = 0;
    virtual HRESULT STDMETHODCALLTYPE AS_GetRecords(BSTR ProviderName, long Count, long* RecsOut,
                                                    long Options, BSTR CommandText, VARIANT* Params,
                                                    VARIANT* OwnerData, VARIANT* Result) = 0;
    virtual HRESULT STDMETHODCALLTYPE AS_DataRequest(BSTR ProviderName, VARIANT Data, VARIANT* Result) = 0;
    virtual HRESULT STDMETHODCALLTYPE AS_GetProviderNames(VARIANT* Result) = 0;
    virtual HRESULT STDMETHODCALLTYPE AS_GetParams(BSTR ProviderName, VARIANT* OwnerData, VARIANT* Result) = 0;
    virtual HRESULT STDMETHODCALLTYPE AS_RowRequest(BSTR ProviderName, VARIANT Row, long RequestType,
                                                    VARIANT* OwnerData, VARIANT* Result) = 0;
    virtual HRESULT STDMETHODCALLTYPE AS_Execute(BSTR ProviderName, BSTR CommandText, VARIANT* Params,
                                                 VARIANT* OwnerData, VARIANT* Result) = 0;
};
