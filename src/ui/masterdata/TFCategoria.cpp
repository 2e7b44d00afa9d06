#include "ui/masterdata/TFCategoria.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include "ui/kit/PromptService.h"
#include "core/store/TDM.h"

namespace clb::ui::masterdata {

using clb::masterdata::Category;

namespace {

QHBoxLayout* confirmButtons(QDialog* d, QPushButton** conferma)
{
    auto* ok = new QPushButton(QStringLiteral("Conferma"), d);
    ok->setObjectName(QStringLiteral("cxButton2"));
    ok->setDefault(true);
    auto* no = new QPushButton(QStringLiteral("Annulla"), d);
    no->setObjectName(QStringLiteral("cxButton3"));
    no->setAutoDefault(false);
    QObject::connect(no, &QPushButton::clicked, d, &QDialog::reject);
    auto* l = new QHBoxLayout;
    l->addStretch();
    l->addWidget(ok);
    l->addWidget(no);
    *conferma = ok;
    return l;
}

} // namespace

TFCategoria::TFCategoria(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), categories_(ctx.dm->ConnessioneDB())
{
    setObjectName(QStringLiteral("FCategoria"));
    setWindowTitle(QStringLiteral("Categoria"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("ECategoria"));
    edit_->setMaxLength(255);
    edit_->setMinimumWidth(320);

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

    QPushButton* ok = nullptr;
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Categoria"), this));
    row->addWidget(edit_, 1);
    root->addLayout(row);
    root->addWidget(box);
    root->addLayout(confirmButtons(this, &ok));
    connect(ok, &QPushButton::clicked, this, &TFCategoria::cxButton2Click);
    load(0);
}

void TFCategoria::load(qint64 id_c)
{
    isNew_ = true;
    row_ = Category{0, 0, QString(), 0};
    remembered_.clear();
    entrata_->setChecked(true);
    if (id_c != 0) {
        if (auto c = categories_.get(id_c)) {
            row_ = *c;
            isNew_ = false;
            remembered_ = c->descrizione;
            if (c->tipo == 1)
                uscita_->setChecked(true);
            else if (c->tipo == 2)
                entrataUscita_->setChecked(true);
        }
    }
    edit_->setText(row_.descrizione);
}

int TFCategoria::Enter(qint64 id_c)
{
    load(id_c);
    return exec();
}

void TFCategoria::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QTimer::singleShot(0, edit_, qOverload<>(&QWidget::setFocus));
}

void TFCategoria::cxButton2Click()
{
    const QString text = edit_->text();
    const QString why = categories_.checkMain(text, isNew_, remembered_);
    if (!why.isEmpty()) {
        ctx_.prompt->info(this, why);
        edit_->setFocus();
        return;
    }
    row_.descrizione = text;
    row_.tipo = uscita_->isChecked() ? 1 : entrataUscita_->isChecked() ? 2 : 0;
    row_.idPrincipale = 0;
    try {
        categories_.store(row_);
    } catch (const clb::masterdata::Refusal& r) {
        ctx_.prompt->info(this, r.message());
        edit_->setFocus();
        return;
    }
    accept();
}

TFSottoCategoria::TFSottoCategoria(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), categories_(ctx.dm->ConnessioneDB())
{
    setObjectName(QStringLiteral("FSottoCategoria"));
    setWindowTitle(QStringLiteral("Sottocategoria"));
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("LSottoCategorie"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("ECategoria"));
    edit_->setMaxLength(255);
    edit_->setMinimumWidth(320);
    QPushButton* ok = nullptr;
    auto* root = new QVBoxLayout(this);
    root->addWidget(caption_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Categoria"), this));
    row->addWidget(edit_, 1);
    root->addLayout(row);
    root->addLayout(confirmButtons(this, &ok));
    connect(ok, &QPushButton::clicked, this, &TFSottoCategoria::cxButton2Click);
}

void TFSottoCategoria::load(qint64 id_c, qint64 mainId)
{
    isNew_ = true;
    row_ = Category{0, -1, QString(), mainId};
    remembered_.clear();
    if (id_c != 0) {
        if (auto c = categories_.get(id_c)) {
            row_ = *c;
            isNew_ = false;
            remembered_ = c->descrizione;
        }
    }
    const auto main = categories_.get(row_.idPrincipale);
    caption_->setText(QStringLiteral("Sottocategorie di: ") + (main ? main->descrizione : QString()));
    edit_->setText(row_.descrizione);
}

int TFSottoCategoria::Enter(qint64 id_c, qint64 mainId)
{
    load(id_c, mainId);
    return exec();
}

void TFSottoCategoria::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QTimer::singleShot(0, edit_, qOverload<>(&QWidget::setFocus));
}

void TFSottoCategoria::cxButton2Click()
{
    const QString text = edit_->text();
    const QString why = categories_.checkSub(text, row_.idPrincipale, isNew_, remembered_);
    if (!why.isEmpty()) {
        ctx_.prompt->info(this, why);
        edit_->setFocus();
        return;
    }
    row_.descrizione = text;
    try {
        categories_.store(row_);
    } catch (const clb::masterdata::Refusal& r) {
        ctx_.prompt->info(this, r.message());
        edit_->setFocus();
        return;
    }
    accept();
}

} // namespace clb::ui::masterdata
