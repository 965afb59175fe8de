#pragma once
// The configuration report as one document: a head (unit name, file, date,
// the tool's version) and the block sections, as XHTML that Qt's text
// document lays out: each section starts a page, each table's header row
// repeats on every page it runs onto.
#include "report/report_tables.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

class QTextDocument;

namespace vm {

class ConfigStore;

struct ReportHead {
    QString unitName; // the store's box name
    QString file;     // the file the configuration came from or went to; empty: none
    QDateTime date;
    QString version; // the tool's version
};

// The head of a store: its box name, the file given, now, this build's version.
ReportHead MakeReportHead(const ConfigStore& store, const QString& file);

// Well-formed XHTML (no entities but the XML ones, every element closed).
QString ReportHtml(const ReportHead& head, const std::vector<ReportSection>& sections);
QString ReportHtml(const ReportHead& head, const ConfigStore& store);

// The line the report's pages carry at their foot beside the page number.
QString ReportFooter(const ReportHead& head);

// The laid-out document. Needs a QGuiApplication (fonts).
std::unique_ptr<QTextDocument> ReportTextDocument(const QString& html);

} // namespace vm
