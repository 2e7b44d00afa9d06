/*
 * Dialogs for entering one category name. CategoryEntry owns the name field, the row being edited
 * and the category store. A subclass builds its own widgets, hands them to buildUi to go above or
 * below the name field, and loads a row through loadRow before exec. On confirm, the subclass's
 * check vets the name, gather adds the subclass's fields to row_, and the row is stored.
 * TFCategoria adds the type choice of a main category; TFSottoCategoria shows which main category
 * a sub-category belongs to.
 */
#include "ui/masterdata/TFCategoria.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include "ui/kit/DialogButtons.h"
#include "core/store/RowVersion.h"
#include "ui/kit/PromptService.h"
#include "core/store/TDM.h"

namespace clb::ui::masterdata {

using clb::masterdata::Category;

CategoryEntry::CategoryEntry(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), categories_(ctx.dm.ConnessioneDB())
{
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("ECategoria"));
    edit_->setMaxLength(255);
    edit_->setMinimumWidth(320);
}

void CategoryEntry::buildUi(QWidget* above, QWidget* below)
{
    auto* root = new QVBoxLayout(this);
    if (above)
        root->addWidget(above);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Categoria"), this));
    row->addWidget(edit_, 1);
    root->addLayout(row);
    if (below)
        root->addWidget(below);
    QPushButton* ok = kit::addConfirmCancelRow(this, root, QStringLiteral("cxButton2"), QStringLiteral("cxButton3"));
    connect(ok, &QPushButton::clicked, this, &CategoryEntry::cxButton2Click);
}

void CategoryEntry::loadRow(qint64 id_c, const Category& fresh)
{
    // The row starts as new, copied from fresh; an ID of 0, or one the store does not find, keeps
    // it new with no remembered name.
    isNew_ = true;
    row_ = fresh;
    remembered_.clear();
    if (id_c != 0) {
        if (auto c = categories_.get(id_c)) {
            row_ = *c;
            isNew_ = false;
            // remembered_ carries the stored name to check and stays empty for a new row.
            remembered_ = c->descrizione;
        }
    }
    edit_->setText(row_.descrizione);
}

void CategoryEntry::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focus is set once the event loop has run, after the dialog is shown, so the name field gets
    // it and not the default widget.
    QTimer::singleShot(0, edit_, qOverload<>(&QWidget::setFocus));
}

void CategoryEntry::cxButton2Click()
{
    const QString text = edit_->text();
    const QString why = check(text);
    // A non-empty message from check refuses the name and keeps the dialog open.
    if (!why.isEmpty()) {
        ctx_.prompt.info(this, why);
        edit_->setFocus();
        return;
    }
    // The name is set before gather, so the subclass fields are added to the same row.
    row_.descrizione = text;
    gather();
    try {
        categories_.store(row_);
    } catch (const clb::masterdata::Refusal& r) {
        ctx_.prompt.info(this, r.message());
        edit_->setFocus();
        return;
    } catch (const store::RowConflict& e) {
        // nothing written; closed as done so the list behind reloads what the other program stored
        ctx_.prompt.ask(this, QStringLiteral("Attenzione!"), e.message(), kit::PromptIcon::Warning, kit::PromptButtons::Ok);
        accept();
        return;
    }
    accept();
}

TFCategoria::TFCategoria(kit::AppContext& ctx, QWidget* parent) : CategoryEntry(ctx, parent)
{
    setObjectName(QStringLiteral("FCategoria"));
    setWindowTitle(QStringLiteral("Categoria"));
    auto* box = new QGroupBox(QStringLiteral("Tipo"), this);
    entrata_ = new QRadioButton(QStringLiteral("Entrata"), box);
    entrata_->setObjectName(QStringLiteral("CBEntrata"));
    uscita_ = new QRadioButton(QStringLiteral("Uscita"), box);
    uscita_->setObjectName(QStringLiteral("CBUscita"));
    entrataUscita_ = new QRadioButton(QStringLiteral("Entrata e Uscita"), box);
    entrataUscita_->setObjectName(QStringLiteral("CBEntrataUscita"));
    entrata_->setChecked(true);
    auto* bl = new QHBoxLayout(box);
    bl->addWidget(entrata_);
    bl->addWidget(uscita_);
    bl->addWidget(entrataUscita_);
    bl->addStretch();
    buildUi(nullptr, box);
    load(0);
}

void TFCategoria::load(qint64 id_c)
{
    loadRow(id_c, Category{0, 0, QString(), 0});
    // tipo 1 checks Uscita and 2 Entrata e Uscita; anything else checks Entrata, matching what
    // gather writes back.
    if (row_.tipo == 1)
        uscita_->setChecked(true);
    else if (row_.tipo == 2)
        entrataUscita_->setChecked(true);
    else
        entrata_->setChecked(true);
}

int TFCategoria::Enter(qint64 id_c)
{
    load(id_c);
    // Returns exec's result, which is Accepted both when the row was stored and when a conflict
    // was reported.
    return exec();
}

QString TFCategoria::check(const QString& name)
{
    return categories_.checkMain(name, isNew_, remembered_);
}

void TFCategoria::gather()
{
    // Maps the choice back: Uscita gives 1, Entrata e Uscita 2, Entrata 0; a main category always
    // gets idPrincipale 0.
    row_.tipo = uscita_->isChecked() ? 1 : entrataUscita_->isChecked() ? 2 : 0;
    row_.idPrincipale = 0;
}

TFSottoCategoria::TFSottoCategoria(kit::AppContext& ctx, QWidget* parent) : CategoryEntry(ctx, parent)
{
    setObjectName(QStringLiteral("FSottoCategoria"));
    setWindowTitle(QStringLiteral("Sottocategoria"));
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("LSottoCategorie"));
    buildUi(caption_, nullptr);
}

void TFSottoCategoria::load(qint64 id_c, qint64 mainId)
{
    // A new sub-category starts under mainId; an existing one keeps its stored main ID, which the
    // caption then reads.
    loadRow(id_c, Category{0, -1, QString(), mainId});
    const auto main = categories_.get(row_.idPrincipale);
    // If the main category cannot be read, the caption ends with nothing after the colon.
    caption_->setText(QStringLiteral("Sottocategorie di: ") + (main ? main->descrizione : QString()));
}

int TFSottoCategoria::Enter(qint64 id_c, qint64 mainId)
{
    load(id_c, mainId);
    return exec();
}

QString TFSottoCategoria::check(const QString& name)
{
    // Besides the name, the check gets the ID of the row's main category.
    return categories_.checkSub(name, row_.idPrincipale, isNew_, remembered_);
}

} // namespace clb::ui::masterdata
