{ Vandrel.pas: the declarations a Pascal-style host needs to call Vandrel.dll, the product
  lookup dialog. See Vandrel.h for the whole contract. The thread that calls ShowSearch must
  have COM initialised (CoInitializeEx, apartment-threaded).

    if ShowSearch <> 0 then ProductId := string(GetID);

  When the dialog cannot be built, ShowSearch raises a structured exception with the code
  VANDREL_FAILURE_CODE instead of returning; the host sees it as an external exception whose
  ExceptionRecord^.ExceptionInformation[VANDREL_FAILURE_MESSAGE] points to the message (ANSI,
  zero-terminated) and ExceptionInformation[VANDREL_FAILURE_LENGTH] gives its length. A host
  whose runtime does not hand it the record calls GetLastFailure on the same thread for the
  message (samples/Till.pas).

  The results are 32-bit whatever the compiler's mode: LongInt, never Integer, which is 16-bit
  in Free Pascal's default mode. }
unit Vandrel;

{$IFDEF FPC}{$MODE OBJFPC}{$ENDIF}

interface

const
  VandrelDll = 'Vandrel.dll';
  VANDREL_FAILURE_CODE = $E0564E44;
  VANDREL_FAILURE_PARAMETER_COUNT = 2;
  VANDREL_FAILURE_MESSAGE = 0;
  VANDREL_FAILURE_LENGTH = 1;

{ -1 when the dialog ended with OK, 0 otherwise: test for non-zero. }
function ShowSearch: LongInt; stdcall;
{ The last confirmed product ID, in the process's ANSI code page; never nil, empty before
  any OK. Copy it at once. }
function GetID: PAnsiChar; stdcall;
{ The message of this thread's last ShowSearch that could not build the dialog; empty when
  its last one built it. Never nil; copy it at once. }
function GetLastFailure: PAnsiChar; stdcall;

implementation

function ShowSearch: LongInt; stdcall; external VandrelDll name 'ShowSearch';
function GetID: PAnsiChar; stdcall; external VandrelDll name 'GetID';
function GetLastFailure: PAnsiChar; stdcall; external VandrelDll name 'GetLastFailure';

end.
