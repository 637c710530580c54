{ Till.pas: a till program in Pascal that opens the product lookup and prints the chosen
  product's ID. With Free Pascal for win32: fpc -Fu..\include Till.pas; with another Object Pascal compiler, add
  ..\include to the search path. Link it large-address-aware (see INSTALL.txt): the directive
  below does so in both.

  When the dialog cannot be built, ShowSearch raises a structured exception, which the
  runtime hands on as an exception object of its own; GetLastFailure, on the same thread,
  gives its message whatever that object holds. }
program Till;

{$IFDEF FPC}{$MODE OBJFPC}{$ENDIF}
{$APPTYPE CONSOLE}
{$SETPEFLAGS $20} { IMAGE_FILE_LARGE_ADDRESS_AWARE }

uses
  SysUtils, Vandrel;

const
  COINIT_APARTMENTTHREADED = 2;

function CoInitializeEx(Reserved: Pointer; CoInit: LongWord): LongInt; stdcall;
  external 'ole32.dll' name 'CoInitializeEx';

begin
  CoInitializeEx(nil, COINIT_APARTMENTTHREADED);
  try
    if ShowSearch <> 0 then
      WriteLn('chosen: ', string(GetID))
    else
      WriteLn('cancelled');
  except
    on E: Exception do
    begin
      WriteLn('failure: ', string(GetLastFailure));
      ExitCode := 2;
    end;
  end;
end.
