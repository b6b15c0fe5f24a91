// A printer with fixed geometry and fixed character widths that records what
// a job does to it, so layout can be checked to the pixel.
#pragma once
#include "print/NPrint.h"
#include <QString>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

struct TDrawnPiece {
    int Page = 0; // 1-based
    int X = 0, Y = 0;
    QString Text;
    bool operator==(const TDrawnPiece&) const = default;
};

inline void PrintTo(const TDrawnPiece& P, std::ostream* Os)
{
    *Os << "{page " << P.Page << ", " << P.X << ", " << P.Y << ", \"" << P.Text.toStdString() << "\"}";
}

class TTestPrintDevice : public TPrintDevice {
public:
    TPrinterMetrics Metrics;          // only the measured fields are used
    int CharWidth = 10;               // every character, unless listed below
    std::map<char16_t, int> Widths;
    int ExternalLeading = 2;          // the character height is the font's
    bool StartDocFails = false;

    // What happened, in order.
    std::vector<std::string> Calls;   // "StartDoc", "StartPage", ...
    QString DocName;
    std::vector<TPrintFont> Fonts;    // every font selected
    std::vector<TDrawnPiece> Pieces;
    int Pages = 0;                    // pages started

    TTestPrintDevice()
    {
        Metrics.DpiX = Metrics.DpiY = 72;
        Metrics.PageWidth = 612;
        Metrics.PageHeight = 792;
        Metrics.OffsetX = Metrics.OffsetY = 18;
        Metrics.PrintableWidth = 576;
        Metrics.PrintableHeight = 756;
    }

    int Width(QChar C) const
    {
        auto It = Widths.find(C.unicode());
        return It == Widths.end() ? CharWidth : It->second;
    }

    QSize Resolution() override { return {Metrics.DpiX, Metrics.DpiY}; }
    QSize PrintableArea() override { return {Metrics.PrintableWidth, Metrics.PrintableHeight}; }
    QSize PhysicalPage() override { return {Metrics.PageWidth, Metrics.PageHeight}; }
    QPoint PrintingOffset() override { return {Metrics.OffsetX, Metrics.OffsetY}; }
    void SelectFont(const TPrintFont& Font) override
    {
        Calls.push_back("SelectFont");
        Fonts.push_back(Font);
    }
    TPrintTextMetrics TextMetrics() override
    {
        Calls.push_back("TextMetrics");
        return {Fonts.empty() ? 0 : std::abs(Fonts.back().Height), ExternalLeading};
    }
    int FittedCount(const QString& Text, int MaxWidth) override
    {
        int N = 0, W = 0;
        for (QChar C : Text) {
            W += Width(C);
            if (W > MaxWidth)
                break;
            ++N;
        }
        return N;
    }
    void TextOut(int X, int Y, const QString& Text) override { Pieces.push_back({Pages, X, Y, Text}); }
    bool StartDoc(const QString& Name) override
    {
        Calls.push_back("StartDoc");
        DocName = Name;
        return !StartDocFails;
    }
    void StartPage() override
    {
        Calls.push_back("StartPage");
        ++Pages;
    }
    void EndPage() override { Calls.push_back("EndPage"); }
    void EndDoc() override { Calls.push_back("EndDoc"); }
    void AbortDoc() override { Calls.push_back("AbortDoc"); }
};

// Records the progress calls; asks for a cancel at the given cancel test
// (1-based), never when 0.
class TTestProgress : public TPrintProgress {
public:
    int CancelAtTest = 0;
    int Tests = 0;
    std::vector<std::string> Calls; // "Open 3", "Update 1 3", "Close"

    void Open(int Total) override { Calls.push_back("Open " + std::to_string(Total)); }
    void Update(int Current, int Total) override
    {
        Calls.push_back("Update " + std::to_string(Current) + " " + std::to_string(Total));
    }
    bool CancelRequested() override { return ++Tests == CancelAtTest; }
    void Close() override { Calls.push_back("Close"); }
};
