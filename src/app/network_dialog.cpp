/*
 * A modal dialog that edits a network's IP address and port. Edit loads the current values into
 * two line edits, runs the dialog, and writes them back only when it is accepted. Validators
 * filter characters as they are typed, but the values are judged on closing: done and closeEvent
 * both call CheckEntries, which reports the first bad field, focuses it and keeps the dialog open.
 * Cancel also ends in done, so a cancelled dialog must hold valid entries before it closes.
 */
#include "app/network_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/utf8_text.h"
#include "net/network_address.h"
#include "roles/network.h"

namespace velmora::app {

TOKRightDlg::TOKRightDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OKRightDlg"));
  setWindowTitle(QStringLiteral("Network"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  LabeledEdit1 = new QLineEdit(this);
  LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
  // Typing is limited to digits and dots; the address itself is judged on closing.
  LabeledEdit1->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), LabeledEdit1));
  LabeledEdit2 = new QLineEdit(this);
  LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
  // Five characters fit the largest port, 65535. Whether the number is accepted is left to
  // ParsePort when the dialog closes.
  LabeledEdit2->setMaxLength(5);
  LabeledEdit2->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), LabeledEdit2));
  form->addRow(QStringLiteral("IP address (use only for Client) :"), LabeledEdit1);
  form->addRow(QStringLiteral("Port (1->65535) :"), LabeledEdit2);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setFixedSize(sizeHint());
  // CheckEntries reports through this member. The default shows a critical box parented to the
  // dialog and titled with its window title.
  ShowMessage = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
}

int TOKRightDlg::Edit(TNetwork& network) {
  LabeledEdit1->setText(QString::fromStdString(network.FIP));
  LabeledEdit2->setText(QString::number(network.FPort));
  LabeledEdit1->setFocus();
  // exec returns only after done lets the dialog close, which needs CheckEntries to pass.
  const int result = exec();
  if (result == QDialog::Accepted) {
    network.FIP = LabeledEdit1->text().toStdString();
    // ParsePort has a value here, because an accepted result passed CheckEntries on this same
    // text.
    network.FPort = *ParsePort(LabeledEdit2->text().toStdString());
  }
  return result;
}

// The address is checked before the port, so with both wrong only the address error shows.
bool TOKRightDlg::CheckEntries() {
  if (!IsValidIP(LabeledEdit1->text().toStdString())) {
    ShowMessage(Utf8Text(kMessageIpNotValid));
    LabeledEdit1->setFocus();
    return false;
  }
  if (!ParsePort(LabeledEdit2->text().toStdString())) {
    ShowMessage(Utf8Text(kMessagePortNotValid));
    LabeledEdit2->setFocus();
    return false;
  }
  return true;
}

void TOKRightDlg::done(int result) {
  if (CheckEntries()) {
    QDialog::done(result);
  }
}

// A close from the window frame is held to the same check. Ignoring the event leaves the dialog
// open.
void TOKRightDlg::closeEvent(QCloseEvent* event) {
  if (CheckEntries()) {
    QDialog::closeEvent(event);
  } else {
    event->ignore();
  }
}

}  // namespace velmora::app
