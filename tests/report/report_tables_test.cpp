// The report's tables and document from a store: every name and identifier
// in its own section, values as the pages show them, well-formed XHTML.
#include "config/block_accessors.h"
#include "config/config_store.h"
#include "config/encodings.h"
#include "config/records.h"
#include "report/report_document.h"
#include "report/report_tables.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <random>

using namespace vm;

namespace {

struct Rng {
    std::mt19937 gen;
    int operator()(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    // Printable text with what markup must escape; a letter at each end, so
    // a name is never blank and its ends are not blanks.
    QString name(int maxChars) {
        static const QString pool = QStringLiteral("abcXYZ019 <>&\"'%;#");
        QString s = QChar('a' + (*this)(0, 25));
        for (int i = (*this)(0, maxChars - 2); i > 0; --i)
            s += pool[(*this)(0, static_cast<int>(pool.size()) - 1)];
        return s + QChar('A' + (*this)(0, 25));
    }
};

void Randomise(ConfigStore& s, Rng& r) {
    s.setBoxName(r.name(15));
    for (int n = 1; n <= kInputCount; ++n)
        s.setInput(n, {r.name(15), r(0, 1)});
    for (int ch = 1; ch <= kOutputCount; ++ch) {
        SetOutputName(s, ch, r.name(15));
        OutputControls o = s.output(ch);
        o.trigger = r(0, kTriggerSourceCount - 1);
        o.level = r(0, 1);
        s.setOutput(ch, o);
        SetOutputDelay(s, ch, r(0, 100));
        SetOutputOnTime(s, ch, r(0, 255));
        SetOutputMaxCurrent(s, ch, r(0, 600));
    }
    for (int n = 1; n <= kCanRuleCount; ++n) {
        SetCanInputName(s, n, r.name(15));
        CanInputRule rule = CanRuleRecord(s, n - 1);
        rule.onId = r(0, 0xFFF);
        rule.offId = r(0, 0xFFF);
        rule.onOperator = r(0, 5);
        rule.dimension = r.name(5);
        SetCanRuleRecord(s, n - 1, rule);
    }
    for (int n = 1; n <= kVirtualInputCount; ++n) {
        SetVirtualInputName(s, n, r.name(15));
        VirtualInputDef def = VirtualInputRecord(s, n - 1);
        for (auto& term : def.term)
            term = static_cast<std::uint8_t>(r(0, 93));
        SetVirtualInputRecord(s, n - 1, def);
    }
    for (int n = 1; n <= kFlashCount; ++n)
        SetFlashName(s, n, r.name(kFlashNameChars));
    for (int n = 1; n <= 4; ++n) {
        CanExportControls e = s.canExport(n);
        e.id = HexIdText(static_cast<unsigned>(r(0, 0x7FF)));
        s.setCanExport(n, e);
    }
}

const ReportSection& Section(const std::vector<ReportSection>& sections, const QString& title) {
    for (const ReportSection& s : sections)
        if (s.title == title) return s;
    static const ReportSection none;
    ADD_FAILURE() << "no section " << title.toStdString();
    return none;
}

// Every cell of a section, and of one column of its first table.
QStringList Cells(const ReportSection& s) {
    QStringList cells;
    for (const ReportTable& t : s.tables) {
        cells << t.caption;
        for (const QStringList& row : t.rows)
            cells << row;
    }
    return cells;
}
QStringList Column(const ReportSection& s, int column, std::size_t table = 0) {
    QStringList cells;
    for (const QStringList& row : s.tables.at(table).rows)
        cells << row.value(column);
    return cells;
}

// The text between one section's heading and the next, as an XML reader reads
// it; fails the test when the document is not well formed.
std::map<QString, QString> SectionTexts(const QString& html) {
    std::map<QString, QString> texts;
    QXmlStreamReader xml(html);
    QString current, heading;
    bool inHeading = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The reader may hand one cell's text over in pieces (around entities).
        if (xml.isStartElement() && xml.name() == QLatin1String("h2")) {
            inHeading = true;
            heading.clear();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("h2")) {
            inHeading = false;
            current = heading;
        } else if (xml.isCharacters()) {
            const QString text = xml.text().toString().replace(QChar(0xA0), QLatin1Char(' '));
            if (inHeading)
                heading += text;
            else if (!current.isEmpty())
                texts[current] += text;
        } else if (xml.isEndElement() && !current.isEmpty()) {
            texts[current] += QLatin1Char('\n');
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return texts;
}

} // namespace

TEST(ReportTables, EveryNameAndIdentifierOfARandomConfigurationIsInItsSection) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Rng r{std::mt19937(seed)};
        ConfigStore store;
        Randomise(store, r);
        const std::vector<ReportSection> sections = ReportSections(store);
        const ReportHead head{store.boxName(), QStringLiteral("/tmp/a <b>.cfg"), QDateTime(),
                              QStringLiteral("9.9")};
        const QString html = ReportHtml(head, sections);
        auto texts = SectionTexts(html);

        // name, the section it must be in, and the column of that section's first table holding it
        struct Expect {
            QString text, section;
        };
        std::vector<Expect> expected;
        for (int n = 1; n <= kInputCount; ++n)
            expected.push_back({InputName(store, n), QStringLiteral("Inputs")});
        for (int ch = 1; ch <= kOutputCount; ++ch) {
            expected.push_back({OutputName(store, ch), QStringLiteral("Outputs")});
            EXPECT_EQ(Column(Section(sections, "Outputs"), 1).value(ch - 1), OutputName(store, ch));
        }
        for (int n = 1; n <= kCanRuleCount; ++n) {
            const CanInputRule rule = CanRuleRecord(store, n - 1);
            expected.push_back({CanInputName(store, n), QStringLiteral("CAN inputs")});
            expected.push_back({QStringLiteral("0x") + HexIdText(rule.onId), QStringLiteral("CAN inputs")});
            expected.push_back({QStringLiteral("0x") + HexIdText(rule.offId), QStringLiteral("CAN inputs")});
            EXPECT_EQ(Column(Section(sections, "CAN inputs"), 2).value(n - 1),
                      QStringLiteral("0x") + HexIdText(rule.onId));
            EXPECT_EQ(Column(Section(sections, "CAN inputs"), 6, 0).value(n - 1),
                      QStringLiteral("0x") + HexIdText(rule.offId));
            EXPECT_EQ(Column(Section(sections, "CAN inputs"), 6, 1).value(n - 1), rule.dimension);
        }
        for (int n = 1; n <= kVirtualInputCount; ++n)
            expected.push_back({VirtualInputName(store, n), QStringLiteral("Virtual inputs")});
        for (int n = 1; n <= kFlashCount; ++n)
            expected.push_back({FlashName(store, n), QStringLiteral("Flash functions")});
        for (int n = 1; n <= 4; ++n)
            expected.push_back(
                {QStringLiteral("CAN ID 0x") + store.canExport(n).id, QStringLiteral("CAN exports")});

        QTextDocument doc;
        doc.setHtml(html);
        const QString plain = doc.toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
        for (const Expect& e : expected) {
            EXPECT_TRUE(Cells(Section(sections, e.section)).join('\n').contains(e.text))
                << e.text.toStdString() << " not in the table of " << e.section.toStdString();
            EXPECT_TRUE(texts[e.section].contains(e.text))
                << e.text.toStdString() << " not in the HTML of " << e.section.toStdString();
            EXPECT_TRUE(plain.contains(e.text)) << e.text.toStdString() << " not in the laid-out text";
        }
        EXPECT_TRUE(plain.contains(store.boxName()));
        EXPECT_TRUE(plain.contains(QStringLiteral("/tmp/a <b>.cfg")));
        EXPECT_TRUE(plain.contains(QStringLiteral("Voltmast Tool 9.9")));
    }
}

TEST(ReportTables, SectionsComeInOrderEachOnItsOwnPageWithRepeatedHeaders) {
    ConfigStore store;
    const std::vector<ReportSection> sections = ReportSections(store);
    const QStringList titles{"Outputs",         "Inputs",
                             "CAN inputs",      "Virtual inputs",
                             "Flash functions", "Low battery, start button and CAN settings",
                             "CAN exports"};
    ASSERT_EQ(sections.size(), static_cast<std::size_t>(titles.size()));
    std::size_t tables = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].title, titles[static_cast<int>(i)]);
        tables += sections[i].tables.size();
        for (const ReportTable& t : sections[i].tables)
            for (const QStringList& row : t.rows)
                EXPECT_EQ(row.size(), t.headers.size()) << t.caption.toStdString();
    }
    EXPECT_EQ(sections[0].tables[0].rows.size(), static_cast<std::size_t>(kOutputCount));
    EXPECT_EQ(sections[2].tables[0].rows.size(), static_cast<std::size_t>(kCanRuleCount));
    EXPECT_EQ(sections[3].tables[0].rows.size(), static_cast<std::size_t>(kVirtualInputCount));

    const QString html = ReportHtml(MakeReportHead(store, QString()), sections);
    EXPECT_EQ(html.count(QStringLiteral("<thead>")), static_cast<int>(tables));
    EXPECT_EQ(html.count(QStringLiteral("page-break-before: always")), titles.size() - 1);

    // Qt's text document repeats a <thead> row on every page a table runs onto.
    QTextDocument doc;
    doc.setHtml(html);
    doc.setPageSize(QSizeF(800, 500));
    EXPECT_GE(doc.pageCount(), 7);
    const QString plain = doc.toPlainText();
    for (const QString& title : titles)
        EXPECT_TRUE(plain.contains(title)) << title.toStdString();
}

TEST(ReportTables, ValuesReadAsThePagesShowThem) {
    ConfigStore store;
    SetOutputName(store, 1, "Beacon");
    SetOutputName(store, 3, "Pump");
    SetOutputOnTime(store, 2, 0);
    SetOutputOnTime(store, 4, 25);
    SetOutputMaxCurrent(store, 2, 155);
    OutputControls o = store.output(2);
    o.trigger = 4; // input 3
    o.level = 1;
    store.setOutput(2, o);
    SetInputName(store, 3, "Door");
    SetCanInputName(store, 3, QString()); // an unnamed rule is still named by its number
    o = store.output(5);
    o.trigger = 15; // CAN rule 3
    store.setOutput(5, o);
    store.setPwm({true, true, false});

    CanInputRule rule = CanRuleRecord(store, 0);
    rule.onId = 0x1AB;
    rule.onOperator = 4;
    rule.onValue = 65535;
    rule.dataType = 1;
    rule.onHighPos = 3;
    rule.onLowPos = 4;
    rule.offLowPos = 1;
    SetCanRuleRecord(store, 0, rule);

    FlashDef f = FlashRecord(store, 0);
    f.outputs[0] = 2;
    f.outputs[1] = 0;
    f.outputs[2] = kEmptySlot;
    f.outputs[3] = kEmptySlot;
    SetFlashRecord(store, 0, f);

    LowBatteryControls lb = store.lowBattery();
    lb.list.clear();
    for (int ch = 1; ch <= kOutputCount; ++ch)
        lb.list.push_back({OutputName(store, ch), ch <= 14}); // 14 checked: an upload sends 12
    store.setLowBattery(lb);

    VirtualInputDef def = VirtualInputRecord(store, 0);
    def.term[0] = 45;      // output 1
    def.term[1] = 4;       // input 3
    def.invertMask = 0b10; // term 2 inverted
    def.op[1] = 2;
    SetVirtualInputRecord(store, 0, def);

    CanExportControls e = store.canExport(2);
    e.id = "7ff";
    e.boxes = {3, 0};
    store.setCanExport(2, e);

    const QStringList out1 = OutputsSection(store).tables[0].rows[0];
    const QStringList out2 = OutputsSection(store).tables[0].rows[1];
    EXPECT_EQ(out1[2], "Con. 3, Yellow ring, Pin C");
    EXPECT_EQ(out2[3], "15.5");
    EXPECT_EQ(out2[5], "Door");
    EXPECT_EQ(out2[6], "OPEN");
    EXPECT_EQ(out2[7], "Con. 4, Red ring, Pin 21");
    EXPECT_EQ(out2[9], "CONT.");
    EXPECT_EQ(OutputsSection(store).tables[0].rows[3][9], "2.5");
    EXPECT_EQ(OutputsSection(store).tables[0].rows[4][5], "CAN 3");
    EXPECT_EQ(OutputsSection(store).tables[0].rows[5][10], "yes"); // PWM of channel 6
    EXPECT_EQ(OutputsSection(store).tables[0].rows[13][10], "no");
    EXPECT_EQ(OutputsSection(store).tables[0].rows[20][3], ""); // low power: no current setting

    const QStringList can1 = CanRulesSection(store).tables[0].rows[0];
    EXPECT_EQ(can1[2], "0x1AB");
    EXPECT_EQ(can1[3], "!&");
    EXPECT_EQ(can1[4], "-1"); // a signed rule reads 65535 as -1
    EXPECT_EQ(can1[5], "Hi 2, Lo 3");
    EXPECT_EQ(can1[9], "Lo 0");
    EXPECT_EQ(CanRulesSection(store).tables[1].rows[0][5], "Signed");

    EXPECT_EQ(FlashSection(store).tables[0].rows[0][6], "1: Beacon, 3: Pump");
    const ReportSection battery = BatteryStartCanSection(store);
    const QString disabled = battery.tables[0].rows[2][1];
    EXPECT_TRUE(disabled.startsWith("1: Beacon, 2, 3: Pump, 4,"));
    EXPECT_TRUE(disabled.endsWith(", 12")) << disabled.toStdString();

    const QStringList virtual1 = VirtualInputsSection(store).tables[0].rows[0];
    EXPECT_EQ(virtual1[2], "1: Beacon");
    EXPECT_EQ(virtual1[5], "! Door");
    EXPECT_EQ(virtual1[7], "NOR");

    const ReportTable export2 = CanExportsSection(store).tables[1];
    EXPECT_TRUE(export2.caption.contains("CAN ID 0x7FF")) << export2.caption.toStdString();
    EXPECT_EQ(export2.rows[0][1], "3: Pump"); // data byte 0, bit 7
    EXPECT_EQ(export2.rows[0][2], "-");
}

TEST(ReportDocument, MarkupInNamesIsText) {
    ConfigStore store;
    SetOutputName(store, 1, "<b>a&amp; </td>");
    store.setBoxName("  two  blanks ");
    const QString html = ReportHtml(MakeReportHead(store, QString()), store);
    EXPECT_FALSE(html.contains("<b>a"));
    SectionTexts(html); // well formed
    QTextDocument doc;
    doc.setHtml(html);
    const QString plain = doc.toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
    EXPECT_TRUE(plain.contains("<b>a&amp; </td>"));
    EXPECT_TRUE(plain.contains("  two  blanks ")); // blanks kept as typed
}
