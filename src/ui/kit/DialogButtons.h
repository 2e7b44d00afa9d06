#pragma once
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace clb::ui::kit {

// The "Conferma" / "Annulla" row at the foot of a dialog: right-aligned,
// "Conferma" the default button, "Annulla" rejecting the dialog.
// Returns "Conferma" so the dialog can connect its own handler. The buttons
// are named "BConferma"/"BAnnulla" unless the window names them otherwise.
inline QPushButton* addConfirmCancelRow(QDialog* dialog, QBoxLayout* layout,
                                        const QString& okName = QStringLiteral("BConferma"),
                                        const QString& cancelName = QStringLiteral("BAnnulla"))
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Conferma"), dialog);
    ok->setObjectName(okName);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), dialog);
    cancel->setObjectName(cancelName);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

} // namespace clb::ui::kit