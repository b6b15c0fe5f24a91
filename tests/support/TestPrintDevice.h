// A printer with fixed geometry and fixed character widths that records what
// a job does to it, so layout can be checked to the pixel.
#pragma once
#include "core/print/PrintJob.h"
#include <QString>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

struct DrawnPiece {
    int page = 0; // 1-based
    int x = 0, y = 0;
    QString text;
    bool operator==(const DrawnPiece&) const = default;
};

inline void printTo(const DrawnPiece& p, std::ostream* os)
{
    *os << "{page " << p.page << ", " << p.x << ", " << p.y << ", \"" << p.text.toStdString() << "\"}";
}

class TestPrintDevice : public PrintDevice {
public:
    PrinterMetrics metrics;          // only the measured fields are used
    int charWidth = 10;               // every character, unless listed below
    std::map<char16_t, int> widths;
    int externalLeading = 2;          // the character height is the font's
    bool startDocFails = false;
    bool endDocFails = false;

    // What happened, in order.
    std::vector<std::string> calls;   // "startDoc", "startPage", ...
    QString docName;
    std::vector<PrintFont> fonts;    // every font selected
    std::vector<DrawnPiece> pieces;
    int pages = 0;                    // pages started

    TestPrintDevice()
    {
        metrics.dpiX = metrics.dpiY = 72;
        metrics.pageWidth = 612;
        metrics.pageHeight = 792;
        metrics.offsetX = metrics.offsetY = 18;
        metrics.printableWidth = 576;
        metrics.printableHeight = 756;
    }

    int width(QChar c) const
    {
        auto it = widths.find(c.unicode());
        return it == widths.end() ? charWidth : it->second;
    }

    QSize resolution() override { return {metrics.dpiX, metrics.dpiY}; }
    QSize printableArea() override { return {metrics.printableWidth, metrics.printableHeight}; }
    QSize physicalPage() override { return {metrics.pageWidth, metrics.pageHeight}; }
    QPoint printingOffset() override { return {metrics.offsetX, metrics.offsetY}; }
    void selectFont(const PrintFont& font) override
    {
        calls.push_back("SelectFont");
        fonts.push_back(font);
    }
    PrintTextMetrics textMetrics() override
    {
        calls.push_back("TextMetrics");
        return {fonts.empty() ? 0 : std::abs(fonts.back().height), externalLeading};
    }
    int fittedCount(QStringView text, int maxWidth) override
    {
        int n = 0, w = 0;
        for (QChar c : text) {
            w += width(c);
            if (w > maxWidth)
                break;
            ++n;
        }
        return n;
    }
    void textOut(int x, int y, const QString& text) override { pieces.push_back({pages, x, y, text}); }
    bool startDoc(const QString& name) override
    {
        calls.push_back("StartDoc");
        docName = name;
        return !startDocFails;
    }
    void startPage() override
    {
        calls.push_back("StartPage");
        ++pages;
    }
    void endPage() override { calls.push_back("EndPage"); }
    bool endDoc() override
    {
        calls.push_back("EndDoc");
        return !endDocFails;
    }
    void abortDoc() override { calls.push_back("AbortDoc"); }
};

// Records the progress calls; asks for a cancel at the given cancel test
// (1-based), never when 0.
class TestProgress : public PrintProgress {
public:
    int cancelAtTest = 0;
    int tests = 0;
    std::vector<std::string> calls; // "Open 3", "Update 1 3", "Close"

    void open(int total) override { calls.push_back("Open " + std::to_string(total)); }
    void update(int current, int total) override
    {
        calls.push_back("Update " + std::to_string(current) + " " + std::to_string(total));
    }
    bool cancelRequested() override { return ++tests == cancelAtTest; }
    void close() override { calls.push_back("Close"); }
};
