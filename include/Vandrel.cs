// Vandrel.cs: the declarations a .NET host needs to call Vandrel.dll, the product lookup
// dialog (32-bit process: build the host for x86). See Vandrel.h for the whole contract.
// The thread that calls ShowSearch must be an STA thread ([STAThread] on Main).
//
//     if (VandrelNative.ShowSearch() != 0) productId = VandrelNative.SelectedId();
//
// When the dialog cannot be built, ShowSearch raises a structured exception with the code
// FailureCode instead of returning; .NET sees it as an SEHException.
using System;
using System.Runtime.InteropServices;

public static class VandrelNative
{
    public const uint FailureCode = 0xE0564E44;

    // -1 when the dialog ended with OK, 0 otherwise: test for non-zero.
    [DllImport("Vandrel.dll", CallingConvention = CallingConvention.StdCall)]
    public static extern int ShowSearch();

    // The address of the last confirmed product ID, an ANSI string owned by the library;
    // never null, empty before any OK.
    [DllImport("Vandrel.dll", CallingConvention = CallingConvention.StdCall)]
    public static extern IntPtr GetID();

    // The last confirmed product ID, copied at once as it must be.
    public static string SelectedId()
    {
        return Marshal.PtrToStringAnsi(GetID());
    }
}
