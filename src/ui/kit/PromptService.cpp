/*
 * Turns the program's prompts into message boxes and file dialogs. Each named prompt in
 * PromptService picks an icon and a button set and goes through ask(). DialogPromptService builds
 * ask() on QMessageBox and maps a box closed without a matching button to the answer its button
 * set implies. The file helpers wrap QFileDialog and return empty when the user cancels.
 */
#include "ui/kit/PromptService.h"
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace clb::ui::kit {

namespace {
// What a title bar holds besides the title: the icon and three buttons.
constexpr int kTitleBarExtras = 120;
} // namespace

void PromptService::info(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, caption, text, PromptIcon::Information, PromptButtons::Ok);
}

void PromptService::success(QWidget* parent, const QString& text)
{
    // Like info(), with the caption fixed to "Informazione".
    ask(parent, QStringLiteral("Informazione"), text, PromptIcon::Information, PromptButtons::Ok);
}

bool PromptService::confirm(QWidget* parent, const QString& text, const QString& caption)
{
    return ask(parent, caption, text, PromptIcon::Warning, PromptButtons::YesNo) == PromptAnswer::Yes;
}

bool PromptService::confirmDelete(QWidget* parent, const QString& text, const QString& caption)
{
    // Differs from confirm() only in the default button: Enter answers No.
    return ask(parent, caption, text, PromptIcon::Warning, PromptButtons::YesNoDefaultNo) == PromptAnswer::Yes;
}

bool PromptService::question(QWidget* parent, const QString& text, const QString& caption)
{
    return ask(parent, caption, text, PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes;
}

void PromptService::error(QWidget* parent, const QString& text, const QString& caption)
{
    ask(parent, caption, text, PromptIcon::Critical, PromptButtons::Ok);
}

PromptAnswer DialogPromptService::ask(QWidget* parent, const QString& caption, const QString& text,
                                      PromptIcon icon, PromptButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (buttons) {
    case PromptButtons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    case PromptButtons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
        break;
    case PromptButtons::YesNo:
        yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        break;
    case PromptButtons::YesNoDefaultNo:
        yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        break;
    case PromptButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
        break;
    }
    // OK is the default whenever it exists (Ok, OkCancel). Otherwise the default is No for
    // YesNoDefaultNo and Yes for YesNo and YesNoCancel.
    box.setDefaultButton(ok ? ok : buttons == PromptButtons::YesNoDefaultNo ? no : yes);
    // A short text makes a narrow box, and the window manager then cuts the
    // title ("Esporta… pletata"): the box is made as wide as its title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        // Measured in the box's font made bold, plus the room for icon and buttons. Example: a
        // caption 200 pixels wide asks for 320.
        const int titleWidth = QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarExtras;
        // A fixed-width spacer spanning every column in a new last row forces the grid at least
        // that wide without adding height.
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // Escape or closing the box acts as "Annulla" when the set has it, otherwise as No.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    box.exec();
    QAbstractButton* c = box.clickedButton();
    // Each test also checks the pointer, so a null clickedButton() never matches a button the set
    // lacks.
    if (c == ok && ok) return PromptAnswer::Ok;
    if (c == yes && yes) return PromptAnswer::Yes;
    if (c == no && no) return PromptAnswer::No;
    // No button matched: a lone OK counts as Ok, the Yes/No sets count as No, and the rest count
    // as Cancel.
    if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;
    if (buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoDefaultNo) return PromptAnswer::No;
    return PromptAnswer::Cancel;
}

QString DialogPromptService::saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                          const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dlg(parent, caption, proposedPath, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(defaultSuffix);
    // Puts the proposed name in the name field as well as opening its folder.
    dlg.selectFile(proposedPath);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    // Only the first selected file is returned; the dialog appends the default suffix when the
    // typed name has none.
    return dlg.selectedFiles().first();
}

QString DialogPromptService::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter)
{
    // Qt's static dialog returns an empty string when cancelled.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList DialogPromptService::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                               const QString& filter)
{
    // Qt's static dialog returns an empty list when cancelled.
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

} // namespace clb::ui::kit
