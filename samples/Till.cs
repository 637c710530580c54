// Till.cs: a till program in C# that opens the product lookup and prints the chosen product's
// ID. Build it for x86 with the declarations beside it:
//
//   csc -platform:x86 samples\Till.cs include\Vandrel.cs
//   (Mono: mcs -platform:x86 samples/Till.cs include/Vandrel.cs)
//
// A .NET host is large-address-aware when its executable has the flag: editbin
// /LARGEADDRESSAWARE Till.exe after the build (see INSTALL.txt).
//
// When the dialog cannot be built, .NET turns the library's structured exception into an
// SEHException that carries no message; GetLastFailure, on the same thread, gives it.
using System;
using System.Runtime.InteropServices;

public static class Till
{
    [DllImport("ole32.dll")]
    static extern int CoInitializeEx(IntPtr reserved, uint coInit);

    const uint CoinitApartmentThreaded = 2;

    [STAThread]
    public static int Main()
    {
        // An STA thread has COM initialised already; the call only makes sure of it.
        CoInitializeEx(IntPtr.Zero, CoinitApartmentThreaded);
        try
        {
            if (VandrelNative.ShowSearch() != 0)
                Console.WriteLine("chosen: " + VandrelNative.SelectedId());
            else
                Console.WriteLine("cancelled");
            return 0;
        }
        catch (SEHException)
        {
            Console.WriteLine("failure: " + VandrelNative.LastFailure());
            return 2;
        }
    }
}
