/*
 * Builds the contact edit panel and moves a Contact's data into and out of its widgets. The
 * constructor creates every field, places them on a four-column grid with labels in columns 0 and
 * 2 and fields in 1 and 3, and chains the tab order in reading order. Typing or picking in any
 * field emits edited(), and the buttons are forwarded as the form's own signals. setContact()
 * loads a contact into the widgets, and fill() copies the widgets back without trimming or
 * checking anything. The nation and category combos must be given their choices before
 * setContact() is called.
 */
#include "ui/masterdata/ContactForm.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace clb::ui::masterdata {

using clb::masterdata::Contact;
using clb::masterdata::ContactLimits;

namespace {

// Creates a field on the panel with an object name and a length cap, so typing stops at the limit
// ContactLimits sets for that field.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Labels are right-aligned and vertically centred so each one sits against the field to its right.
QLabel* label(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

ContactForm::ContactForm(QWidget* parent) : QFrame(parent)
{
    // Every widget is a child of the frame itself, and the grid layout below is installed on it.
    QFrame* panel = this;
    setObjectName(QStringLiteral("PDettaglio"));
    setFrameShape(QFrame::StyledPanel);
    codice_ = lineEdit(panel, "ECodice", ContactLimits::codice);
    codice_->setMaximumWidth(120);
    denominazione_ = lineEdit(panel, "EDenominazione", ContactLimits::denominazione);
    indirizzo_ = lineEdit(panel, "EIndirizzo", ContactLimits::indirizzo);
    cap_ = lineEdit(panel, "ECap", ContactLimits::cap);
    cap_->setMaximumWidth(90);
    citta_ = lineEdit(panel, "ECitta", ContactLimits::citta);
    provincia_ = lineEdit(panel, "EProvincia", ContactLimits::provincia);
    provincia_->setMaximumWidth(60);
    // The nation combo is editable with NoInsert, so the user can type a nation that is not among
    // the choices without the typed text becoming a new choice; fill() reads currentText(), so the
    // typed text is what gets stored.
    nazione_ = new QComboBox(panel);
    nazione_->setObjectName(QStringLiteral("CBNazione"));
    nazione_->setEditable(true);
    nazione_->setInsertPolicy(QComboBox::NoInsert);
    // The cap goes on the combo's own line edit, because that is where the typing happens.
    nazione_->lineEdit()->setMaxLength(ContactLimits::nazione);
    nationsButton_ = new QToolButton(panel);
    nationsButton_->setObjectName(QStringLiteral("cxButton2"));
    nationsButton_->setText(QStringLiteral("..."));
    nationsButton_->setToolTip(QStringLiteral("Tabella nazioni"));
    categoria_ = new QComboBox(panel);
    categoria_->setObjectName(QStringLiteral("CBCategoria"));
    catButton_ = new QToolButton(panel);
    catButton_->setObjectName(QStringLiteral("cxButton1"));
    catButton_->setText(QStringLiteral("..."));
    catButton_->setToolTip(QStringLiteral("Tabella categorie anagrafiche"));
    referente_ = lineEdit(panel, "EReferente", ContactLimits::referente);
    telefono_ = lineEdit(panel, "ETelefono", ContactLimits::telefono);
    cellulare_ = lineEdit(panel, "ECellulare", ContactLimits::cellulare);
    fax_ = lineEdit(panel, "EFax", ContactLimits::fax);
    altro_ = lineEdit(panel, "EAltro", ContactLimits::altro);
    email_ = lineEdit(panel, "EMail", ContactLimits::email);
    pec_ = lineEdit(panel, "EPec", ContactLimits::pec);
    web_ = lineEdit(panel, "EWeb", ContactLimits::web);
    paeseIva_ = lineEdit(panel, "EPaeseIva", ContactLimits::paeseIva);
    paeseIva_->setMaximumWidth(40);
    paeseIva_->setToolTip(QStringLiteral("Paese della partita IVA (vuoto: IT)"));
    partitaIva_ = lineEdit(panel, "EPartitaIva", ContactLimits::partitaIva);
    codiceFiscale_ = lineEdit(panel, "ECodiceFiscale", ContactLimits::codiceFiscale);
    codiceDestinatario_ = lineEdit(panel, "ECodiceDestinatario", ContactLimits::codiceDestinatario);
    iban_ = lineEdit(panel, "EIban", ContactLimits::iban + 8);   // room for the blanks between groups
    note_ = new QPlainTextEdit(panel);
    note_->setObjectName(QStringLiteral("MNote"));
    note_->setTabChangesFocus(true);
    conferma_ = new QPushButton(QStringLiteral("Conferma"), panel);
    conferma_->setObjectName(QStringLiteral("BConferma"));
    annulla_ = new QPushButton(QStringLiteral("Annulla"), panel);
    annulla_->setObjectName(QStringLiteral("BAnnulla"));
    // Turning off autoDefault keeps either button from being pressed by Enter when the panel sits
    // inside a dialog.
    conferma_->setAutoDefault(false);
    annulla_->setAutoDefault(false);

    // `r` is the current grid row and is advanced by the last widget added to each row. Widgets
    // placed with span (1, 1, 3) cover columns 1 to 3. For example, Cap and Città share row 3,
    // with cap_ in column 1 and citta_ in column 3.
    auto* g = new QGridLayout(panel);
    int r = 0;
    g->addWidget(label(panel, QStringLiteral("Codice")), r, 0);
    // AlignLeft keeps the code box at its 120-pixel maximum instead of stretching it across the
    // three spanned columns.
    g->addWidget(codice_, r++, 1, 1, 3, Qt::AlignLeft);
    g->addWidget(label(panel, QStringLiteral("Denomin.")), r, 0);
    g->addWidget(denominazione_, r++, 1, 1, 3);
    g->addWidget(label(panel, QStringLiteral("Indirizzo")), r, 0);
    g->addWidget(indirizzo_, r++, 1, 1, 3);
    g->addWidget(label(panel, QStringLiteral("Cap")), r, 0);
    g->addWidget(cap_, r, 1);
    g->addWidget(label(panel, QStringLiteral("Città")), r, 2);
    g->addWidget(citta_, r++, 3);
    g->addWidget(label(panel, QStringLiteral("Prov.")), r, 0);
    g->addWidget(provincia_, r, 1);
    g->addWidget(label(panel, QStringLiteral("Nazione")), r, 2);
    // The nation combo and its "..." button share column 3, and the stretch factor of 1 gives the
    // combo all the spare width.
    auto* nl = new QHBoxLayout;
    nl->setSpacing(2);
    nl->addWidget(nazione_, 1);
    nl->addWidget(nationsButton_);
    g->addLayout(nl, r++, 3);
    g->addWidget(label(panel, QStringLiteral("Categoria")), r, 0);
    auto* cl = new QHBoxLayout;
    cl->setSpacing(2);
    cl->addWidget(categoria_, 1);
    cl->addWidget(catButton_);
    g->addLayout(cl, r++, 1, 1, 3);
    g->addWidget(label(panel, QStringLiteral("Referente")), r, 0);
    g->addWidget(referente_, r++, 1, 1, 3);
    g->addWidget(label(panel, QStringLiteral("Telefono")), r, 0);
    g->addWidget(telefono_, r, 1);
    g->addWidget(label(panel, QStringLiteral("Cellulare")), r, 2);
    g->addWidget(cellulare_, r++, 3);
    g->addWidget(label(panel, QStringLiteral("Fax")), r, 0);
    g->addWidget(fax_, r, 1);
    g->addWidget(label(panel, QStringLiteral("Altro")), r, 2);
    g->addWidget(altro_, r++, 3);
    g->addWidget(label(panel, QStringLiteral("E-mail")), r, 0);
    g->addWidget(email_, r++, 1, 1, 3);
    g->addWidget(label(panel, QStringLiteral("Pec")), r, 0);
    g->addWidget(pec_, r++, 1, 1, 3);
    g->addWidget(label(panel, QStringLiteral("Web")), r, 0);
    g->addWidget(web_, r++, 1, 1, 3);
    g->addWidget(label(panel, QStringLiteral("P. IVA")), r, 0);
    auto* vl = new QHBoxLayout;
    vl->setSpacing(2);
    vl->addWidget(paeseIva_);
    vl->addWidget(partitaIva_, 1);
    // The 40-pixel country box and the partita IVA field share column 1, and the partita IVA field
    // takes the remaining width.
    g->addLayout(vl, r, 1);
    g->addWidget(label(panel, QStringLiteral("Cod. fiscale")), r, 2);
    g->addWidget(codiceFiscale_, r++, 3);
    g->addWidget(label(panel, QStringLiteral("Cod. destin.")), r, 0);
    g->addWidget(codiceDestinatario_, r, 1);
    g->addWidget(label(panel, QStringLiteral("IBAN")), r, 2);
    g->addWidget(iban_, r++, 3);
    auto* noteLabel = label(panel, QStringLiteral("Note"));
    // The note box is several lines tall, so its label is pinned to the top instead of the centre.
    noteLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    g->addWidget(noteLabel, r, 0);
    g->addWidget(note_, r, 1, 1, 3);
    // Only the note row has a stretch, so all extra height goes to the note box and the buttons
    // stay at the bottom.
    g->setRowStretch(r++, 1);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(conferma_);
    bl->addWidget(annulla_);
    // The button row spans all four columns, and the leading stretch pushes Conferma and Annulla
    // to the right edge.
    g->addLayout(bl, r, 0, 1, 4);
    // With stretches of 1 and 2, column 3 gets twice the spare width of column 1. For example, 90
    // extra pixels become 30 for column 1 and 60 for column 3.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 2);
    panel->setMinimumWidth(460);
    panel->setMaximumWidth(560);

    // The tab order follows the grid row by row, left to right, including the two "..." buttons,
    // and ends on the two buttons.
    QWidget* order[] = {codice_, denominazione_, indirizzo_, cap_, citta_, provincia_, nazione_,
                        nationsButton_, categoria_, catButton_, referente_, telefono_, cellulare_,
                        fax_, altro_, email_, pec_, web_, paeseIva_, partitaIva_, codiceFiscale_,
                        codiceDestinatario_, iban_, note_, conferma_, annulla_};
    // Each step links a widget to the next one, so the 26 widgets give 25 setTabOrder calls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Every change the user makes, and only those: filling the form says nothing.
    for (QLineEdit* e : {codice_, denominazione_, indirizzo_, cap_, citta_, provincia_, referente_, telefono_,
                         cellulare_, fax_, altro_, email_, pec_, web_, paeseIva_, partitaIva_, codiceFiscale_,
                         codiceDestinatario_, iban_})
        connect(e, &QLineEdit::textEdited, this, &ContactForm::edited);
    // The nation combo emits through two paths: textEdited covers typing in its line edit, and
    // activated (next line) covers a pick from the list.
    connect(nazione_->lineEdit(), &QLineEdit::textEdited, this, &ContactForm::edited);
    connect(nazione_, &QComboBox::activated, this, &ContactForm::edited);
    // The category combo is not editable, so a pick from the list is its only user change.
    connect(categoria_, &QComboBox::activated, this, &ContactForm::edited);
    connect(note_, &QPlainTextEdit::textChanged, this, &ContactForm::edited);
    connect(conferma_, &QPushButton::clicked, this, &ContactForm::confirmClicked);
    connect(annulla_, &QPushButton::clicked, this, &ContactForm::cancelClicked);
    connect(catButton_, &QToolButton::clicked, this, &ContactForm::categoriesClicked);
    connect(nationsButton_, &QToolButton::clicked, this, &ContactForm::nationsClicked);
}

// Loads every widget from the contact. The line edits use setText, which does not emit textEdited,
// so those fields stay silent while the form is filled.
void ContactForm::setContact(const Contact& c)
{
    codice_->setText(c.codice);
    denominazione_->setText(c.denominazione);
    indirizzo_->setText(c.indirizzo);
    cap_->setText(c.cap);
    citta_->setText(c.citta);
    provincia_->setText(c.provincia);
    // Clearing the selection before setting the edit text keeps a previously chosen nation from
    // remaining selected. The combo then shows the stored text even when that text matches no
    // choice.
    nazione_->setCurrentIndex(-1);
    nazione_->setEditText(c.nazione);
    // findData returns -1 when the contact's category id is not among the choices, and qMax turns
    // that into the first entry. For example, an id of 7 that is missing from the list shows
    // choice 0.
    categoria_->setCurrentIndex(qMax(0, categoria_->findData(c.idCategoria)));
    referente_->setText(c.referente);
    telefono_->setText(c.telefono);
    cellulare_->setText(c.cellulare);
    fax_->setText(c.fax);
    altro_->setText(c.altro);
    email_->setText(c.email);
    pec_->setText(c.pec);
    web_->setText(c.web);
    paeseIva_->setText(c.paeseIva);
    partitaIva_->setText(c.partitaIva);
    codiceFiscale_->setText(c.codiceFiscale);
    codiceDestinatario_->setText(c.codiceDestinatario);
    iban_->setText(c.iban);
    note_->setPlainText(c.note);
}

// Copies each widget into the matching member of `c`, overwriting it. The IBAN is copied as typed,
// including any blanks.
void ContactForm::fill(Contact& c) const
{
    c.codice = codice_->text();
    c.denominazione = denominazione_->text();
    c.indirizzo = indirizzo_->text();
    c.cap = cap_->text();
    c.citta = citta_->text();
    c.provincia = provincia_->text();
    c.nazione = nazione_->currentText();
    // If no category is selected, currentData() is an empty QVariant and toLongLong() gives 0.
    c.idCategoria = categoria_->currentData().toLongLong();
    c.referente = referente_->text();
    c.telefono = telefono_->text();
    c.cellulare = cellulare_->text();
    c.fax = fax_->text();
    c.altro = altro_->text();
    c.email = email_->text();
    c.pec = pec_->text();
    c.web = web_->text();
    c.paeseIva = paeseIva_->text();
    c.partitaIva = partitaIva_->text();
    c.codiceFiscale = codiceFiscale_->text();
    c.codiceDestinatario = codiceDestinatario_->text();
    c.iban = iban_->text();
    c.note = note_->toPlainText();
}

} // namespace clb::ui::masterdata
