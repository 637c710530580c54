// Vandrel.cs: the declarations a .NET host needs to call Vandrel.dll, the product lookup
// dialog. Vandrel.dll is a 32-bit DLL: a .NET host must be built for x86 (csc -platform:x86,
// <PlatformTarget>x86</PlatformTarget>); an AnyCPU host runs as a 64-bit process on 64-bit
// Windows and fails to load it with BadImageFormatException. See Vandrel.h for the whole
// contract. The thread that calls ShowSearch must be an STA thread ([STAThread] on Main).
//
//     if (VandrelNative.ShowSearch() != 0) productId = VandrelNative.SelectedId();
//
// When the dialog cannot be built, ShowSearch raises a structured exception with the code
// FailureCode instead of returning. .NET sees it as an SEHException whose ErrorCode is E_FAIL
// and which carries no message: catch it and call LastFailure() on the same thread for the
// message (samples/Till.cs).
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

    // The address of the message of this thread's last ShowSearch that could not build the
    // dialog, an ANSI string owned by the library; empty when its last one built it.
    [DllImport("Vandrel.dll", CallingConvention = CallingConvention.StdCall)]
    public static extern IntPtr GetLastFailure();

    // The last confirmed product ID, copied at once as it must be.
    public static string SelectedId()
    {
        return Marshal.PtrToStringAnsi(GetID());
    }

    // Why this thread's last ShowSearch raised, copied at once.
    public static string LastFailure()
    {
        return Marshal.PtrToStringAnsi(GetLastFailure());
    }
}
