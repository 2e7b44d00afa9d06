#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include "core/einvoice/Importer.h"
#include "ui/kit/AppContext.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace clb::ui::kit {
class GridView;
}
namespace clb::ui::einvoice {

// "Importa fatture elettroniche": files, a folder or zips are read into a
// preview (one row per invoice, with its state), the user sets account and
// category (per row or for the selected rows) and the direction where the
// firm's numbers do not tell it, then "Importa" writes the ticked rows in one
// transaction and shows a summary that can be copied.
class TFImportaFatture : public QDialog {
    Q_OBJECT
public:
    explicit TFImportaFatture(kit::AppContext& ctx, QWidget* parent = nullptr);
    ~TFImportaFatture() override;

    // What to read: files (.xml, .p7m, .zip) and folders.
    void loadPaths(const QStringList& paths);
    const clb::einvoice::ImportPlan& plan() const { return plan_; }
    kit::GridView* grid() const { return grid_; }
    // The summary of the last import ("" before it).
    QString summary() const;
    int importedCount() const { return imported_; }

    // The choosers (replaced in tests).
    std::function<QStringList()> chooseFiles;
    std::function<QString()> chooseFolder;

public slots:
    void addFiles();
    void addFolder();
    // The account and category of the combos on the selected rows, and on
    // every row still without them: the choice stays for the batch.
    void applyChoices();
    void applyDirection();
    void importChosen();
    void copySummary();

private:
    void refresh();
    void showDetails();
    void fillChoices();
    QVector<int> targetRows() const;

    kit::AppContext& ctx_;
    std::unique_ptr<clb::einvoice::Importer> importer_;
    clb::einvoice::ImportPlan plan_;
    QHash<qint64, QString> conti_, categorie_;
    int imported_ = 0;
    qint64 batchConto_ = 0, batchCategoria_ = 0;
    kit::GridView* grid_ = nullptr;
    QComboBox* conto_ = nullptr;
    QComboBox* categoria_ = nullptr;
    QComboBox* direzione_ = nullptr;
    QPlainTextEdit* dettagli_ = nullptr;
    QPlainTextEdit* riepilogo_ = nullptr;
    QPushButton* importa_ = nullptr;
    QLabel* conteggio_ = nullptr;
};

} // namespace clb::ui::einvoice
