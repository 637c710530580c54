{ Vandrel.pas: the declarations a Pascal-style host needs to call Vandrel.dll, the product
  lookup dialog. See Vandrel.h for the whole contract. The thread that calls ShowSearch must
  have COM initialised (CoInitializeEx, apartment-threaded).

    if ShowSearch <> 0 then ProductId := string(GetID);

  When the dialog cannot be built, ShowSearch raises a structured exception with the code
  VANDREL_FAILURE_CODE instead of returning; the host sees it as an external exception whose
  ExceptionRecord^.ExceptionInformation[VANDREL_FAILURE_MESSAGE] points to the message (ANSI,
  zero-terminated) and ExceptionInformation[VANDREL_FAILURE_LENGTH] gives its length. }
unit Vandrel;

interface

const
  VandrelDll = 'Vandrel.dll';
  VANDREL_FAILURE_CODE = $E0564E44;
  VANDREL_FAILURE_PARAMETER_COUNT = 2;
  VANDREL_FAILURE_MESSAGE = 0;
  VANDREL_FAILURE_LENGTH = 1;

{ -1 when the dialog ended with OK, 0 otherwise: test for non-zero. }
function ShowSearch: Integer; stdcall;
{ The last confirmed product ID, in the process's ANSI code page; never nil, empty before
  any OK. Copy it at once. }
function GetID: PAnsiChar; stdcall;

implementation

function ShowSearch: Integer; stdcall; external VandrelDll name 'ShowSearch';
function GetID: PAnsiChar; stdcall; external VandrelDll name 'GetID';

end.
