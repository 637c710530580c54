// Vandrel.cs: the declarations a .NET host needs to call Vandrel.dll, the product lookup
// dialog. See Vandrel.h for the whole contract. The process loads the Vandrel.dll of its own
// bitness: the win32 release's for a host built for x86, the win64 release's for x64. A host
// built for Any CPU runs as either: it keeps both, in FOLDER\x86 and FOLDER\x64, and calls
// VandrelNative.LoadForThisProcess(FOLDER) before the first call.
// The thread that calls ShowSearch must be an STA thread ([STAThread] on Main).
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

    // Loads FOLDER\x64\Vandrel.dll in a 64-bit process, FOLDER\x86\Vandrel.dll in a 32-bit one,
    // so that the declarations here bind to the library of the process's bitness.
    public static void LoadForThisProcess(string folder)
    {
        string path = System.IO.Path.Combine(folder, Environment.Is64BitProcess ? "x64" : "x86", "Vandrel.dll");
        if (LoadLibraryW(path) == IntPtr.Zero)
            throw new System.ComponentModel.Win32Exception(Marshal.GetLastWin32Error(), "Cannot load " + path);
    }

    [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
    private static extern IntPtr LoadLibraryW(string path);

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
