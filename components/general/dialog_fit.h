#pragma once

class AppDialog;
class QScrollArea;

// A dialog's scrolling body as tall as its content and no taller than the window leaves: the
// dialog's height less reserved (its title, actions and the margins around the card), at least
// 160 px. The add dialogs reserve 210 px (products) and 200 px (employees).
void fitDialogScroll(AppDialog *dialog, QScrollArea *scroll, int reserved);
// The same fit whenever the dialog shows (and once more after its first layout) or resizes; a
// dialog whose content changes calls fitDialogScroll itself.
void keepDialogScrollFitted(AppDialog *dialog, QScrollArea *scroll, int reserved);
