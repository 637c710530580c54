{ The Pascal declarations as a host in Free Pascal's object mode sees them: each function
  assigned to a procedural variable of the exact type the contract gives (a 32-bit result,
  stdcall), so a result declared 16-bit, or another calling convention, fails to compile. }
program DeclarationsCheck;

{$mode objfpc}

uses
  Vandrel;

type
  TShowSearch = function: LongInt; stdcall;
  TTextResult = function: PAnsiChar; stdcall;

var
  ShowSearchFn: TShowSearch;
  GetIDFn, GetLastFailureFn: TTextResult;
  FailureCode: LongWord;

begin
  ShowSearchFn := @ShowSearch;
  GetIDFn := @GetID;
  GetLastFailureFn := @GetLastFailure;
  FailureCode := VANDREL_FAILURE_CODE;
  if (SizeOf(ShowSearch()) <> 4) or (FailureCode <> $E0564E44) then Halt(1);
end.
