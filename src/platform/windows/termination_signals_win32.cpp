#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <windows.h>

#include "app/termination_signals.h"

namespace velmora::app {
namespace {

QPointer<QWidget> closing_window;
std::function<void()> close_window;
HANDLE window_closed = nullptr;

void CloseAnsweringModals() {
  // A modal box open at that moment is answered with Cancel first, so nothing waits on it.
  while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    modal->reject();
    if (QApplication::activeModalWidget() == modal) {
      modal->hide();
    }
  }
  if (closing_window != nullptr && close_window) {
    close_window();
  }
  SetEvent(window_closed);
}

// Runs on a thread of its own that Windows starts for the event; the window is closed on its own thread.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  if (closing_window == nullptr) {
    return FALSE;
  }
  QMetaObject::invokeMethod(closing_window, &CloseAnsweringModals, Qt::QueuedConnection);
  // After a console close, a logoff or a shutdown Windows ends the process as soon as this returns: the
  // settings must be written by then. Windows itself allows a handler a few seconds.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    WaitForSingleObject(window_closed, 4000);
  }
  return TRUE;
}

}  // namespace

void CloseOnTerminationSignals(QWidget& window, std::function<void()> close) {
  if (window_closed == nullptr) {
    window_closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  closing_window = &window;
  close_window = std::move(close);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace velmora::app
