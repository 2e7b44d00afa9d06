#pragma once
#include <QString>
#include <optional>
#include "ui/kit/AppContext.h"
#include "ui/kit/Page.h"
#include "core/masterdata/Contacts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace clb::ui::kit {
class GridView;
}
namespace clb::ui::masterdata {
class ContactForm;

// The contacts page "FAnagrafiche" of the "Anagrafiche" tab: search, list and
// edit panel. The same page serves as a modal picker for the editors.
class TFAnagrafiche : public kit::Page {
    Q_OBJECT
public:
    // openFrom: who opened it as a picker ("Contalibro", "Scadenza"); empty
    // for the main window's page.
    explicit TFAnagrafiche(kit::AppContext& ctx, QWidget* parent = nullptr, const QString& openFrom = QString());

    // Runs the picker modally with `current` selected; the chosen contact's ID
    // when the user pressed "Seleziona", nothing when the picker was closed.
    static std::optional<qint64> pick(kit::AppContext& ctx, QWidget* parent, qint64 current,
                                      const QString& openFrom = QStringLiteral("Contalibro"));

    QString OpenFrom() const { return openFrom_; }
    kit::GridView* grid() const { return grid_; }
    // The contacts listed, by the grid's source row.
    const QList<clb::masterdata::Contact>& listed() const { return rows_; }
    void pageShown() override;
    void storeLayout() override;
    // New, edit, delete, print, export.
    bool handles(kit::PageCommand c) const override;
    void run(const kit::Command& c) override;

    // Reloads the list with the current search, keeping the selected contact.
    void reload();
    void selectContact(qint64 id);
    qint64 selectedId() const;
    bool isDirty() const { return dirty_; }
    // Stores a pending change or new row; false (message shown) when refused.
    bool commitPending();
    // Before the page or picker closes: a blank new row is dropped, any other
    // pending change stored; false when it was refused.
    bool canClose();

signals:
    // The picker's "Seleziona" was accepted.
    void selected(qint64 id);

private:
    void AppendAnag();
    void EditAnag();
    void DeleteAnag();
    void Stampa();
    void ExportXls();
    void buildUi();
    void applySearch();
    void showContact(const clb::masterdata::Contact& c);
    void gather();
    void markDirty();
    void currentRowChanged(int row);
    void setContacts(QList<clb::masterdata::Contact> rows);
    int rowOf(qint64 id) const;
    const clb::masterdata::Contact* at(int row) const
    {
        return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
    }
    void fillNations();
    void fillCategories();
    void BConfermaClick();
    void BAnnullaClick();
    void BSelezionaClick();
    void cxButton1Click();   // contact categories
    void cxButton2Click();   // nations

    QString openFrom_;
    clb::masterdata::Contacts contacts_;
    QList<clb::masterdata::Contact> rows_;
    kit::GridView* grid_ = nullptr;
    QLineEdit* search_ = nullptr;
    ContactForm* form_ = nullptr;
    clb::masterdata::Contact current_;
    bool dirty_ = false;
    bool loading_ = false;
};

} // namespace clb::ui::masterdata
