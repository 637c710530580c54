#pragma once
// The dialog over a recording application server: a real COM object registered in this
// process, whose class identifier replaces the server identity stored in the dialog's own
// definition.
#include <gtest/gtest.h>
#include <objbase.h>

#include <memory>
#include <string>
#include <vector>

#include "FrmSearch/FormSearch.h"
#include "Vandrel/SearchBoundary.h"
#include "data/DataPacket.h"
#include "data/Field.h"
#include "platform/CodePage.h"
#include "platform/Module.h"
#include "server/packet/PacketWriter.h"
#include "tests/appserver/TestAppServer.h"

// {6A0C5D41-3B7E-4D1C-9E55-5E0B2D7A9F10}
inline const CLSID kRecordingServer = {0x6a0c5d41, 0x3b7e, 0x4d1c, {0x9e, 0x55, 0x5e, 0x0b, 0x2d, 0x7a, 0x9f, 0x10}};

inline std::string DefinitionOnRecordingServer() {
    std::string text = TFormSearch::DefinitionText();
    const std::string stored = "ServerGUID = ''";
    text.replace(text.find(stored), stored.size(), "ServerGUID = '{6A0C5D41-3B7E-4D1C-9E55-5E0B2D7A9F10}'");
    return text;
}

// A result with the columns of the product record, as the table declares them; field 0 of
// each row holds one of `ids`, the rest are null.
inline std::vector<uint8_t> ProductPacket(TClientDataSet* productList, const std::vector<std::string>& ids) {
    std::vector<PacketColumn> columns;
    for (TField* field : productList->FieldList()) {
        PacketColumn column;
        column.name = field->FieldName();
        column.type = field->DataType();
        column.size = field->Size();
        column.required = field->Required();
        columns.push_back(column);
    }
    PacketWriter writer(columns);
    for (const std::string& id : ids) {
        writer.BeginRow();
        writer.AddText(id);
        for (size_t i = 1; i < columns.size(); ++i) writer.AddNull();
    }
    return writer.Finish();
}

class RecordingServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts as a first run: no settings file beside the test program.
        ::DeleteFileA(SettingsFilePath().c_str());
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        InitializeLibrary();
        ASSERT_EQ(::CoRegisterClassObject(kRecordingServer, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                          &cookie_),
                  S_OK);
    }
    void TearDown() override {
        ::CoRevokeClassObject(cookie_);
        FinalizeLibrary();
        ::CoUninitialize();
        ::DeleteFileA(SettingsFilePath().c_str());
    }

    // Where the dialog keeps its settings: beside the program that runs it.
    static std::string SettingsFilePath() { return ProcessExecutableFolder() + "FormSearch.ini"; }

    // The dialog built but not yet started, so a test can prepare the server's answers from
    // the dialog's own product record before the create event runs.
    std::unique_ptr<TFormSearch> BuildDialog() {
        return std::unique_ptr<TFormSearch>(TComponent::Create<TFormSearch>(nullptr, DefinitionOnRecordingServer()));
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ServerCall& call : script_.calls) texts.push_back(AnsiFromWide(call.commandText));
        return texts;
    }

    ServerScript script_;
    TestAppServerFactory factory_{script_};
    DWORD cookie_ = 0;
};
