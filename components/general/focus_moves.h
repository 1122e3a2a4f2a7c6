#pragma once

#include <functional>

class QWidget;

// Qt hands the keyboard's focus on along the Tab chain when the control holding it is disabled,
// hidden or removed, and the chain wraps to the title bar. Inside a host that routes its
// focusNextPrevChild here, such a move never lands in an area kept out (the title bar): it goes on
// to the next control outside them, or nothing keeps the focus. Tab and the pointer still reach
// every control. A window with such an area that comes back to the front with nothing focused keeps
// nothing focused, where Qt would focus the first control of its Tab chain.
namespace FocusMoves {

// area's controls take the focus from Tab and the pointer only.
void keepOut(QWidget *area);

// Runs move (the host's own focusNextPrevChild) with the controls of every area kept out under
// host passed over unless Tab is pressed; when the focus was to move but stays on a control that
// can no longer take it, nothing holds the focus. Returns what move returned.
bool moveOn(QWidget *host, const std::function<bool()> &move);

// Watches the keys and the windows' activation; once a QApplication exists (moveOn and keepOut
// call it).
void install();

} // namespace FocusMoves
