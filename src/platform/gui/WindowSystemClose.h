#pragma once
// Private to the platform: what the window system does to a top-level window behind the
// program's back. A window whose native window the window system destroys (a tool that
// "closes" it that way) is closed the way its close box closes it, so the window's own close
// command runs; a window that is kept open, because a modal run blocks it or because its close
// command kept it, gets a native window again. The program never goes on without a window.
class QWidget;

namespace vyn {

// Watches the window system for destroyed top-level windows; once per application.
void InstallWindowSystemWatch();
// Makes the top-level window shown again when the window system destroyed its native window
// and the window is still meant to be open.
void ShowAgainIfGone(QWidget* window);

}  // namespace vyn
