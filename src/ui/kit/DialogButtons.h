#pragma once
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace clb::ui::kit {

// The "Conferma" / "Annulla" row at the foot of a dialog: right-aligned,
// "Conferma" the default button, "Annulla" rejecting the dialog.
// Returns "Conferma" so the dialog can connect its own handler.
inline QPushButton* addConfirmCancelRow(QDialog* dialog, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Conferma"), dialog);
    ok->setObjectName(QStringLiteral("BConferma"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), dialog);
    cancel->setObjectName(QStringLiteral("BAnnulla"));
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

} // namespace clb::ui::kit