#pragma once

class QDialog;
class QLayout;
class QPushButton;

// Lays out a small dialog: its fields (content) over the OK/cancel buttons. OK is the default
// button and accepts, cancel rejects; the buttons keep the names btnOk and btnCancel.
void LayOutOkCancelDialog(QDialog *dialog, QLayout *content, QPushButton *ok, QPushButton *cancel);
