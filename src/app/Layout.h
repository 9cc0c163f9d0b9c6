#pragma once
// The arithmetic of Resiz: control measures from the window's outer size, all in twips.
namespace layout {

// Smallest outer size of the main window, frame and menu bar included.
constexpr double MinOuterWidth = 8160;
constexpr double MinOuterHeight = 7155;

struct ResizValues {
    double rtbWidth, rtbHeight;
    double lblSETop, label2Top;
    double p1Top, pPTop;
    double mpTop, mpWidth;
    double p1Width;
};

// W, H: the outer size as it stands after the minimum has been enforced (or left alone, for a
// maximized window).
constexpr ResizValues resizValues(double W, double H)
{
    ResizValues v{};
    v.rtbWidth = W - 320;
    v.rtbHeight = H - 3100;
    v.lblSETop = H - 2330;
    v.label2Top = H - 2050;
    v.p1Top = H - 1800;
    v.pPTop = v.p1Top + 45;
    v.mpTop = H - 1440;
    v.mpWidth = W;
    v.p1Width = W - 1080;
    return v;
}

}  // namespace layout
