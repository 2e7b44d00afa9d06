#pragma once
#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include "core/bank/CsvProfile.h"
#include "core/bank/StatementImporter.h"
#include "ui/kit/AppContext.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace clb::ui::kit {
class GridView;
}
namespace clb::ui::bank {

// "Importa estratto conto": a bank's file (camt.053, OFX, CSV) is read into a
// preview, one row per line with its state (nuovo, già presente, paga la
// scadenza …, giroconto con …) and the proposed category and contact; the
// user corrects a CSV's guessed layout, the proposals and the states, leaves
// rows out, then "Importa" writes the ticked rows in one transaction. The last
// import can be undone while none of its movements was changed since.
class TFImportaEstratto : public QDialog {
    Q_OBJECT
public:
    explicit TFImportaEstratto(kit::AppContext& ctx, QWidget* parent = nullptr);
    ~TFImportaEstratto() override;

    void loadFile(const QString& path);
    const clb::bank::ImportPlan& plan() const { return plan_; }
    kit::GridView* grid() const { return grid_; }
    QString summary() const;

    std::function<QString()> chooseFile;   // replaced in tests

public slots:
    void openFile();
    // Reads the file again with the CSV layout as the controls now say.
    void readAgain();
    void storeProfile();
    void applyCategory();
    void applyCounterparty();
    // The state of the selected rows: what the state combo says.
    void applyStateChoice();
    void storeRule();
    void importChosen();
    void undoLastImport();

private:
    void read(const std::optional<clb::bank::CsvProfile>& profile);
    void preview();
    void refresh();
    void showProfile();
    void fillChoices();
    void fillStateChoices();
    void updateUndo();
    QVector<int> targetRows() const;

    kit::AppContext& ctx_;
    QString path_;
    QByteArray bytes_;
    clb::bank::Statement statement_;
    bool csv_ = false;
    clb::bank::CsvProfile profile_;
    clb::bank::ImportPlan plan_;
    QHash<qint64, QString> conti_, categorie_, contatti_;

    kit::GridView* grid_ = nullptr;
    QLabel* file_ = nullptr;
    QComboBox* conto_ = nullptr;
    QGroupBox* csvBox_ = nullptr;
    QComboBox* separatore_ = nullptr;
    QCheckBox* virgola_ = nullptr;
    QComboBox* ordine_ = nullptr;
    QComboBox* codifica_ = nullptr;
    QSpinBox* salta_ = nullptr;
    QCheckBox* intestazione_ = nullptr;
    QLineEdit* nomeProfilo_ = nullptr;
    // The columns, in CsvProfile's order: data, valuta, importo, dare, avere,
    // descrizione, controparte, iban, riferimento.
    QList<QComboBox*> colonne_;
    QComboBox* categoria_ = nullptr;
    QComboBox* controparte_ = nullptr;
    QComboBox* stato_ = nullptr;
    QLineEdit* regola_ = nullptr;
    QPlainTextEdit* riepilogo_ = nullptr;
    QPushButton* importa_ = nullptr;
    QPushButton* annulla_ = nullptr;
    QLabel* conteggio_ = nullptr;
};

} // namespace clb::ui::bank
