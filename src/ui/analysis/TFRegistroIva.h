#pragma once
#include <QDialog>
#include "core/analysis/VatDocuments.h"
#include "core/reports/Pagination.h"
#include "ui/kit/AppContext.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace clb::ui::analysis {

// "Registro Iva": debit VAT, credit VAT and their balance for a year and a
// period, recomputed on every change, and their one-page printout.
class TFRegistroIva : public QDialog {
    Q_OBJECT
public:
    explicit TFRegistroIva(kit::AppContext& ctx, QWidget* parent = nullptr);

    // Recomputes the three figures and writes them into their labels; on an
    // engine error the labels keep their previous texts.
    void CalcolaRegistroIva();
    // The printout with the labels' texts as they are now.
    reports::Document printDocument() const;
    // "Stampa": the preview of the printout.
    void Stampa();

    // The register of the period's documents, as the year and period say now.
    clb::analysis::VatDocuments documents() const;
    // Its printout ("Registro documenti") and worksheet ("Esporta documenti").
    reports::Document documentsDocument() const;
    void StampaDocumenti();
    // Asks the file name and writes the worksheet; the path written, empty when not.
    QString EsportaDocumenti();

private:
    kit::AppContext& ctx_;
    QSpinBox* anno_ = nullptr;
    QComboBox* periodo_ = nullptr;
    QLabel* debito_ = nullptr;
    QLabel* credito_ = nullptr;
    QLabel* saldo_ = nullptr;
};

} // namespace clb::ui::analysis
