/*
 * Test fixtures for report rendering: a page layout in the report file format, plus a generator of
 * journal rows whose column names match the bracketed field names in that layout's data band.
 * Tests can feed sampleMovements(n) to the "movimenti" section to get as many rows, and as many
 * pages, as they need. The same n always gives the same rows, because every value is computed from
 * the row index alone.
 */
#pragma once
#include <QByteArray>
#include "core/reports/DataSet.h"
#include "core/store/Money.h"

namespace clb::test {

// A landscape list in the file format: title with variables, column header,
// growing rows, footer with totals, page footer with page numbers and date.
inline QByteArray sampleListJson()
{
    // Brackets name either a data set column (the data band's [conto], [entrate] and so on) or a
    // report-wide value such as [COUNT], [SALDO] or [Page#]. The "grow" cells are the only ones
    // allowed to stretch a row past its fixed height of 6. Each band's rule lines are 277 wide,
    // the same width as the title text.
    return R"({
  "format": "contalibro-report", "version": 1, "title": "Contalibro",
  "pages": [{
    "orientation": "landscape",
    "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10},
    "font": {"family": "Arial", "size": 8},
    "reportTitle": {"height": 20.3, "elements": [
      {"type": "text", "name": "titolo", "x": 0, "y": 0, "w": 277, "h": 7, "text": "[PERIODO_MOV]",
       "font": {"size": 12, "bold": true}},
      {"type": "text", "name": "riporto", "x": 147, "y": 15.3, "w": 130, "h": 4.5, "text": "[RIPORTO]", "align": "right"}
    ]},
    "pageFooter": {"height": 6, "elements": [
      {"type": "text", "x": 0, "y": 1, "w": 35, "h": 4.5, "text": "www.contalibro.it", "font": {"size": 9, "underline": true}},
      {"type": "text", "x": 100, "y": 1, "w": 77, "h": 4.5, "text": "[Page#] di [TotalPages#]", "font": {"size": 9}, "align": "center"},
      {"type": "text", "x": 252, "y": 1, "w": 25, "h": 4.5, "text": "[Date]", "font": {"size": 9}, "align": "right"}
    ]},
    "sections": [{
      "dataSet": "movimenti",
      "header": {"height": 5.3, "elements": [
        {"type": "text", "x": 0, "y": 0, "w": 11, "h": 4.5, "text": "Tipo", "font": {"bold": true}},
        {"type": "text", "x": 12, "y": 0, "w": 18, "h": 4.5, "text": "Data", "font": {"bold": true}},
        {"type": "text", "x": 31, "y": 0, "w": 33, "h": 4.5, "text": "Conto", "font": {"bold": true}},
        {"type": "text", "x": 65, "y": 0, "w": 33, "h": 4.5, "text": "Categoria", "font": {"bold": true}},
        {"type": "text", "x": 99, "y": 0, "w": 33, "h": 4.5, "text": "Controparte", "font": {"bold": true}},
        {"type": "text", "x": 133, "y": 0, "w": 48, "h": 4.5, "text": "Operazione", "font": {"bold": true}},
        {"type": "text", "x": 182, "y": 0, "w": 26, "h": 4.5, "text": "Riferimento", "font": {"bold": true}},
        {"type": "text", "x": 209.3, "y": 0, "w": 21.5, "h": 4.5, "text": "Entrate", "font": {"bold": true}, "align": "right"},
        {"type": "text", "x": 232, "y": 0, "w": 21.5, "h": 4.5, "text": "Uscite", "font": {"bold": true}, "align": "right"},
        {"type": "text", "x": 255, "y": 0, "w": 22, "h": 4.5, "text": "Saldo", "font": {"bold": true}, "align": "right"},
        {"type": "line", "x": 0, "y": 5, "w": 277, "h": 0, "lineWidth": 0.3}
      ]},
      "data": {"height": 6, "elements": [
        {"type": "text", "x": 0, "y": 0.5, "w": 11, "h": 4.5, "text": "[tipo_movimento_str]"},
        {"type": "text", "x": 12, "y": 0.5, "w": 18, "h": 4.5, "text": "[data_operazione]", "format": "dd/mm/yyyy"},
        {"type": "text", "x": 31, "y": 0.5, "w": 33, "h": 4.5, "text": "[conto]", "grow": true},
        {"type": "text", "x": 65, "y": 0.5, "w": 33, "h": 4.5, "text": "[categoria]", "grow": true},
        {"type": "text", "x": 99, "y": 0.5, "w": 33, "h": 4.5, "text": "[denominazione]", "grow": true},
        {"type": "text", "x": 133, "y": 0.5, "w": 48, "h": 4.5, "text": "[operazione]", "grow": true},
        {"type": "text", "x": 182, "y": 0.5, "w": 26, "h": 4.5, "text": "[riferimento_data_doc]", "grow": true},
        {"type": "text", "x": 209.3, "y": 0.5, "w": 21.5, "h": 4.5, "text": "[entrate]", "format": "%2.2m", "hideZero": true, "align": "right"},
        {"type": "text", "x": 232, "y": 0.5, "w": 21.5, "h": 4.5, "text": "[uscite]", "format": "%2.2m", "hideZero": true, "align": "right"},
        {"type": "text", "x": 255, "y": 0.5, "w": 22, "h": 4.5, "text": "[saldo]", "format": "%2.2m", "align": "right"},
        {"type": "line", "x": 0, "y": 6, "w": 277, "h": 0, "lineWidth": 0.1, "color": "#c0c0c0"}
      ]},
      "footer": {"height": 10, "elements": [
        {"type": "line", "x": 0, "y": 2.5, "w": 277, "h": 0, "lineWidth": 0.3},
        {"type": "text", "name": "conteggio", "x": 0, "y": 3, "w": 80, "h": 4.5, "text": "N° Movimenti: [COUNT]", "font": {"size": 9, "bold": true}},
        {"type": "text", "x": 209.3, "y": 3, "w": 21.5, "h": 4.5, "text": "[TOT_ENTRATE]", "format": "%2.2m", "hideZero": true, "align": "right"},
        {"type": "text", "x": 232, "y": 3, "w": 21.5, "h": 4.5, "text": "[TOT_USCITE]", "format": "%2.2m", "hideZero": true, "align": "right"},
        {"type": "text", "x": 255, "y": 3, "w": 22, "h": 4.5, "text": "[SALDO]", "format": "%2.2m", "font": {"bold": true}, "align": "right"},
        {"type": "line", "x": 0, "y": 8.5, "w": 277, "h": 0, "lineWidth": 0.3}
      ]}
    }]
  }]
})";
}

// `n` journal rows; every seventh has a long description, every fifth a
// reference with a document date on a second line.
inline reports::DataSet sampleMovements(int n)
{
    // The order here is the order of values in each addRow list below, so adding or moving a
    // column means changing both.
    reports::DataSet ds({QStringLiteral("tipo_movimento_str"), QStringLiteral("data_operazione"), QStringLiteral("conto"),
                         QStringLiteral("categoria"), QStringLiteral("denominazione"), QStringLiteral("operazione"),
                         QStringLiteral("riferimento_data_doc"), QStringLiteral("entrate"), QStringLiteral("uscite"),
                         QStringLiteral("saldo")});
    // Opening balance 1000.00, written as 100000 cents, so amounts stay exact.
    clb::store::Money saldo = clb::store::Money::fromCents(100000);
    // Rows are numbered from 1, so i % k == 0 first holds at row k. If n is zero or negative, the
    // loop adds no rows.
    for (int i = 1; i <= n; ++i) {
        // Rows 3, 6, 9 and so on are income; every other row is a payment.
        const bool entrata = i % 3 == 0;
        // The amount grows with the row: row 1 is 1250 + 731 = 1981 cents, that is 19.81; row 3 is
        // 3443 cents.
        const clb::store::Money importo = clb::store::Money::fromCents(1250 + i * 731);
        // Running balance as of each row. Row 1 gives 100000 - 1981 = 98019 cents, and row 3 then
        // adds its 3443 back.
        saldo += entrata ? importo : -importo;
        QString op = QStringLiteral("Pagamento fattura n. %1").arg(i);
        // Replaces the short text with one much longer than the others, for the "grow" operazione
        // cell.
        if (i % 7 == 0)
            op = QStringLiteral("Saldo della fornitura di materiale d'ufficio per la sede di via Roma, "
                                "consegna del mese precedente e spese di trasporto (rif. ordine %1)").arg(i);
        // The "\r" splits the reference into two lines of text. Rows not divisible by 5 get an
        // empty reference.
        const QString rif = i % 5 == 0 ? QStringLiteral("Fatt. %1\rData Doc.: 02/05/2026").arg(i) : QString();
        // The day is 1 + i % 28, padded to two digits, so row 5 is "2026-05-06" and row 28 wraps
        // back to "2026-05-01". The amount goes under "entrate" or "uscite", and the other column
        // gets 0.0, which hideZero leaves blank.
        ds.addRow(QVariantList{entrata ? QStringLiteral("Entr.") : QStringLiteral("Usc."),
                               QStringLiteral("2026-05-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                               i % 4 == 0 ? QStringLiteral("Banca Popolare conto corrente") : QStringLiteral("Cassa"),
                               i % 2 ? QStringLiteral("Spese generali -> Cancelleria") : QStringLiteral("Vendite"),
                               QStringLiteral("Rossi Forniture S.r.l."), op, rif,
                               entrata ? QVariant::fromValue(importo) : QVariant(0.0),
                               entrata ? QVariant(0.0) : QVariant::fromValue(importo), QVariant::fromValue(saldo)});
    }
    // With n of zero or less, the data set keeps its ten columns but has no rows.
    return ds;
}

} // namespace clb::test
