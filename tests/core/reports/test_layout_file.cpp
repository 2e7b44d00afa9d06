/*
 * Tests reading, writing and using report layout files, and the DataSet that feeds them. Layouts
 * come from the fixtures' listLayout or from a hand-written JSON text. They go through toJson and
 * fromJson, or saveFile and loadLayoutFrom, and are checked by paginating them with fixed options
 * over a list data set. Broken files must throw LayoutError. The loaders that take a built-in and
 * a custom path instead fall back to the built-in layout and set a warning. The last test runs
 * every layout under the :/reports resource with and without a configured site.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "ReportFixtures.h"
#include "TestHome.h"

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::reports;
using clb::test::fixedOptions;

namespace {

// Gives n fixture rows under the data set name righe, plus a PERIODO variable.
ReportData listData(int n)
{
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(n));
    data.variables.insert(QStringLiteral("PERIODO"), QStringLiteral("Movimenti"));
    return data;
}

// A minimal hand-written layout with page settings and font at the top level, one title element,
// and one section whose data set name matches nothing in listData. The checkbox's text is a field
// reference, and the rect has a fill and a frame on all sides.
QByteArray customJson()
{
    return R"({
      "format": "contalibro-report",
      "orientation": "landscape",
      "font": {"family": "Arial", "size": 9},
      "reportTitle": {"height": 10, "elements": [
        {"type": "text", "name": "intestazione", "x": 0, "y": 0, "w": 277, "h": 6, "text": "Personale",
         "font": {"bold": true}, "align": "center"}
      ]},
      "sections": [{"dataSet": "altro_nome", "data": {"height": 5, "elements": [
        {"type": "text", "x": 0, "y": 0, "w": 40, "h": 4, "text": "[codice]"},
        {"type": "checkbox", "x": 50, "y": 0, "w": 4, "h": 4, "text": "[importo]"},
        {"type": "rect", "x": 60, "y": 0, "w": 10, "h": 4, "fill": "#d3d3d3", "frame": {"sides": "all"}}
      ]}}]
    })";
}

} // namespace

// Saving and loading keep everything the pagination uses.
TEST(LayoutFile, RoundTripGivesTheSamePages)
{
    Layout l = test::listLayout();
    // Adds a group header and sets the first element's less common properties so the round trip
    // covers them too.
    l.pages[0].sections[0].groups.push_back(Group{QStringLiteral("codice"), Band{BandKind::GroupHeader, {}, 3}, {}});
    Element& e = l.pages[0].sections[0].data.elements[0];
    e.grow = true;
    e.valign = VAlign::Center;
    e.fill = QColor(211, 211, 211);
    e.frame.bottom = true;
    e.font.italic = true;
    const QByteArray json = l.toJson();
    const Layout back = Layout::fromJson(json);
    // Writing back what was read must give the same bytes, so no property is lost or reordered.
    EXPECT_EQ(back.toJson(), json);

    // Sixty rows are paginated so the comparison covers page breaks. Every item on each page must
    // match in text, place, font, fill, frame and both alignments.
    const Document a = paginate(l, listData(60), fixedOptions());
    const Document b = paginate(back, listData(60), fixedOptions());
    ASSERT_EQ(a.pageCount(), b.pageCount());
    for (int p = 0; p < a.pageCount(); ++p) {
        const auto& ia = a.pages[size_t(p)].items;
        const auto& ib = b.pages[size_t(p)].items;
        ASSERT_EQ(ia.size(), ib.size());
        for (size_t i = 0; i < ia.size(); ++i) {
            EXPECT_EQ(ia[i].text, ib[i].text);
            EXPECT_EQ(ia[i].rect, ib[i].rect);
            EXPECT_EQ(ia[i].font, ib[i].font);
            EXPECT_EQ(ia[i].fill, ib[i].fill);
            EXPECT_EQ(ia[i].frame, ib[i].frame);
            EXPECT_EQ(int(ia[i].align), int(ib[i].align));
            EXPECT_EQ(int(ia[i].valign), int(ib[i].valign));
        }
    }
}

// A hand-written file: one page at the top level, fonts inherited from the page,
// a data set name that differs from the program's (the only data set is used).
TEST(LayoutFile, HandWrittenFileIsRead)
{
    // The page-level font of size 9 passes down to the title, which adds its own bold and
    // centring.
    const Layout l = Layout::fromJson(customJson());
    ASSERT_EQ(l.pages.size(), 1u);
    EXPECT_EQ(l.pages[0].setup.orientation, Orientation::Landscape);
    const Element* head = l.find(QStringLiteral("intestazione"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->font.size, 9);
    EXPECT_TRUE(head->font.bold);
    EXPECT_EQ(head->align, HAlign::Center);
    const Document doc = paginate(l, listData(2), fixedOptions());
    ASSERT_EQ(doc.pageCount(), 1);
    // Only texts are listed: the title, then one code per row; each row's checkbox and rect carry
    // no text.
    EXPECT_EQ(doc.pages[0].texts(),
              (QStringList{QStringLiteral("Personale"), QStringLiteral("R001"), QStringLiteral("R002")}));
    // In each row the checkbox and the rect follow the text, so items 2 and 3 belong to the first
    // row; the box comes out checked.
    const PlacedItem& box = doc.pages[0].items[2];
    EXPECT_EQ(box.kind, ElementKind::CheckBox);
    EXPECT_TRUE(box.checked);
    EXPECT_EQ(doc.pages[0].items[3].fill, QColor(211, 211, 211));
    // Sides set to all fills every side of the frame; left and bottom stand for them here.
    EXPECT_TRUE(doc.pages[0].items[3].frame.left && doc.pages[0].items[3].frame.bottom);
}

TEST(LayoutFile, BrokenFilesAreRefusedWithAReason)
{
    // In order, these are malformed JSON, a foreign format tag, an unknown element type, an
    // unknown orientation and an unreadable colour.
    const char* bad[] = {
        "{ not json",
        R"({"format": "altro"})",
        R"({"sections": [{"data": {"height": 5, "elements": [{"type": "immagine"}]}}]})",
        R"({"orientation": "storta"})",
        R"({"sections": [{"data": {"height": 5, "elements": [{"color": "nessuno"}]}}]})",
    };
    for (const char* json : bad)
        EXPECT_THROW(Layout::fromJson(json), LayoutError) << json;
    // A file that cannot be opened throws too, rather than giving an empty layout.
    EXPECT_THROW(Layout::loadFile(QStringLiteral("/nonexistent/x.json")), LayoutError);
}

// The fixed-name custom file beside the program replaces the built-in layout;
// without it, or when it cannot be read, the built-in one is used.
TEST(LayoutFile, CustomFileReplacesTheBuiltIn)
{
    test::TestHome home;
    const QString builtin = home.path() + QStringLiteral("/builtin.json");
    test::listLayout().saveFile(builtin);

    QString warning;
    // No custom file exists yet, so the built-in layout with its codice element is used and no
    // warning is set.
    Layout l = loadLayoutFrom(builtin, home.paths().file(QStringLiteral("rep_an_pers.fr3")), &warning);
    EXPECT_NE(l.find(QStringLiteral("codice")), nullptr);
    EXPECT_TRUE(warning.isEmpty());

    home.writeFile(QStringLiteral("rep_an_pers.fr3"), customJson());
    // A readable custom file replaces the built-in layout wholly, so codice is absent.
    l = loadLayoutFrom(builtin, home.paths().file(QStringLiteral("rep_an_pers.fr3")), &warning);
    EXPECT_NE(l.find(QStringLiteral("intestazione")), nullptr);
    EXPECT_EQ(l.find(QStringLiteral("codice")), nullptr);

    // A file that is not JSON is refused: the built-in layout comes back and the warning names the
    // custom file.
    home.writeFile(QStringLiteral("rep_an_pers.fr3"), "<?xml version=\"1.0\"?><TfrxReport/>");
    l = loadLayoutFrom(builtin, home.paths().file(QStringLiteral("rep_an_pers.fr3")), &warning);
    EXPECT_NE(l.find(QStringLiteral("codice")), nullptr);
    EXPECT_TRUE(warning.contains(QStringLiteral("rep_an_pers.fr3")));

    // loadLayout looks for the built-in layout among the program's resources.
    EXPECT_THROW(loadLayout(QStringLiteral("non_esiste"), QString(), home.paths()), LayoutError);
}

// Filling named boxes: a name the layout lacks is skipped without a word, a
// filled text is printed as written (brackets included), a box can be hidden.
TEST(LayoutFile, NamedElementsFilledOrSkipped)
{
    Layout l = Layout::fromJson(customJson());
    // Names the layout lacks return false and change nothing, while a present name returns true.
    EXPECT_FALSE(l.setText(QStringLiteral("denominazione"), QStringLiteral("Ditta")));
    EXPECT_FALSE(l.setVisible(QStringLiteral("citta"), false));
    EXPECT_TRUE(l.setText(QStringLiteral("intestazione"), QStringLiteral("Rossi [snc]")));
    Document doc = paginate(l, listData(1), fixedOptions());
    EXPECT_EQ(doc.pages[0].texts().first(), QStringLiteral("Rossi [snc]"));
    EXPECT_TRUE(l.setVisible(QStringLiteral("intestazione"), false));
    doc = paginate(l, listData(1), fixedOptions());
    // Hiding the title leaves only the text of the single row.
    EXPECT_EQ(doc.pages[0].texts(), QStringList{QStringLiteral("R001")});
}

// A query's rows become a data set with its column names; values keep their types.
TEST(DataSetTest, FromQueryAndByName)
{
    test::OpenArchive a;
    QSqlQuery q(a.db().qt());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 'Cassa' AS nome, 12.5 AS saldo UNION ALL SELECT 'Banca', -3")));
    // Column names follow the query's aliases, in select order.
    const DataSet ds = DataSet::fromQuery(q);
    EXPECT_EQ(ds.columns(), (QStringList{QStringLiteral("nome"), QStringLiteral("saldo")}));
    ASSERT_EQ(ds.rowCount(), 2);
    // Column lookup ignores case, so NOME finds nome; a row past the end gives an invalid value
    // rather than throwing.
    EXPECT_EQ(ds.value(1, QStringLiteral("NOME")).toString(), QStringLiteral("Banca"));
    EXPECT_EQ(ds.value(0, QStringLiteral("saldo")).toDouble(), 12.5);
    EXPECT_FALSE(ds.value(2, QStringLiteral("nome")).isValid());

    // Rows with different keys add columns in first-seen order, and a row lacking a column gives a
    // null value.
    DataSet byName;
    byName.addRow(QVariantMap{{QStringLiteral("a"), 1}});
    byName.addRow(QVariantMap{{QStringLiteral("b"), 2}});
    EXPECT_EQ(byName.columns(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(byName.value(0, QStringLiteral("b")).isNull());
    EXPECT_EQ(byName.value(1, QStringLiteral("b")).toInt(), 2);
}

// The fixed left text of the page footers: the configured web address, or the
// program's name and version; never a made-up address.
TEST(LayoutFile, FooterShowsTheConfiguredSiteOrTheProgram)
{
    // Every layout in the resource folder is tried, not a fixed list.
    const QStringList withFooter = QDir(QStringLiteral(":/reports")).entryList({QStringLiteral("*.json")});
    ASSERT_FALSE(withFooter.isEmpty());
    int checked = 0;
    for (const QString& name : withFooter) {
        SCOPED_TRACE(name.toStdString());
        // The custom path is empty, so only the resource file is read.
        const Layout layout = loadLayoutFrom(QStringLiteral(":/reports/") + name, QString());
        const struct { QString site, shown; } cases[] = {
            {QString(), QStringLiteral("Contalibro " CONTALIBRO_VERSION)},
            {QStringLiteral("studio-rossi.it"), QStringLiteral("studio-rossi.it")},
        };
        for (const auto& c : cases) {
            RenderOptions o = fixedOptions();
            o.site = c.site;
            // Empty report data is enough, because only the page footer is checked.
            const Document doc = paginate(layout, ReportData(), o);
            ASSERT_GT(doc.pageCount(), 0);
            for (const QString& t : doc.pages.front().texts())
                EXPECT_FALSE(t.contains(QStringLiteral("example"))) << t.toStdString();
            // Layouts without a Sito element are skipped, and each one that has it is counted once
            // per case.
            if (const PlacedItem* site = doc.pages.front().findNamed(QStringLiteral("Sito"))) {
                EXPECT_EQ(site->text, c.shown);
                ++checked;
            }
        }
    }
    // With two cases per layout, this needs at least eight layouts carrying the Sito footer.
    EXPECT_GE(checked, 2 * 8) << "the list, due-date and summary printouts carry the footer";
}
