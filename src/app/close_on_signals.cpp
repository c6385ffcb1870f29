#include "app/close_on_signals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "platform/termination_signals.h"

namespace velmora::app {
namespace {

void CloseAnsweringModals(const QPointer<QWidget>& window, const std::function<void()>& close) {
  // A modal box open at that moment is answered with Cancel first, so nothing waits on it.
  while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    modal->reject();
    if (QApplication::activeModalWidget() == modal) {
      modal->hide();
    }
  }
  if (window != nullptr) {
    close();
  }
  platform::TerminationHandled();
}

}  // namespace

void CloseOnTerminationSignals(QWidget& window, std::function<void()> close) {
  // The signal arrives on a thread of the platform's; the window is closed on its own thread.
  platform::OnTerminationSignals([target = QPointer<QWidget>(&window), close = std::move(close)] {
    if (QCoreApplication* application = QCoreApplication::instance(); application != nullptr) {
      QMetaObject::invokeMethod(
          application, [target, close] { CloseAnsweringModals(target, close); }, Qt::QueuedConnection);
    }
  });
}

}  // namespace velmora::app
