#pragma once
// Printing: the common print dialog, answered as tests set it (win32_test.h), and print jobs on
// the printer's context. A page is a white framebuffer of the printer's resolution, drawn on
// between StartPage and EndPage; each ended page is kept, with its document's name, for tests.
// The record sizes are those of this system's structures: lStructSize and cbSize must be sizeof
// the record, any other figure is refused.

#include "outside/win32/system_types.h"

extern "C" {

// Answers as the dialog was set to: 0 when cancelled (hDC left null) or for a record of another
// size; on OK, with PD_RETURNDC, hDC is a new printer context (for DeleteDC), answering
// GetDeviceCaps with the chosen printer's HORZRES, VERTRES, HORZSIZE and VERTSIZE, 24 bits a
// pixel, no palette. nCopies is set to 1 and the page numbers are left as given.
BOOL PrintDlgA(PRINTDLGA *dialog);

// A job on a printer context: a positive job number, SP_ERROR for another context, a job
// already started, or a record of another size.
int StartDocA(HDC dc, DOCINFOA const *info);
// A page within a job; SP_ERROR out of order. EndPage keeps the page.
int StartPage(HDC dc);
int EndPage(HDC dc);
// Ends the job (a page still open is ended first).
int EndDoc(HDC dc);

}
