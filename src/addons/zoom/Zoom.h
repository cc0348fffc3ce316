/*
 * Fixed zoom menu entries: each subclass only hands tmViewZoom a label, a help text, its factor
 * and whether it also appears in the popup menu.
 */
#pragma once
#include "model/addon/cAddOnBase.h"

// Sets a fixed zoom factor for the active document. Nothing to undo: the image is unchanged.
class tmViewZoom : public cAddOnBase {
public:
    tmViewZoom(const char* label, const char* info, float factor, bool inPopupMenu);

    short Execute(tmImageHandler* images) override;

private:
    // At 2.0 one image pixel covers 2 x 2 device pixels, and an 800-pixel-wide image gets a scroll
    // area 1601 wide.
    float m_Factor;
};

class tmView10Procent : public tmViewZoom {
public:
    tmView10Procent() : tmViewZoom("Zoom 10%", "Shrink image 10%.", 0.1f, false) {}
};

class tmView25Procent : public tmViewZoom {
public:
    tmView25Procent() : tmViewZoom("Zoom 25%", "Shrink image 25%.", 0.25f, false) {}
};

class tmView50Procent : public tmViewZoom {
public:
    // 50%, 100% and 200% are the entries passed true for the popup menu.
    tmView50Procent() : tmViewZoom("Zoom 50%", "Shrink image 50%.", 0.5f, true) {}
};

class tmView100Procent : public tmViewZoom {
public:
    tmView100Procent() : tmViewZoom("Zoom 100%", "Shrink image 100%.", 1.0f, true) {}
};

class tmView200Procent : public tmViewZoom {
public:
    tmView200Procent() : tmViewZoom("Zoom 200%", "Shrink image 200%.", 2.0f, true) {}
};

class tmView400Procent : public tmViewZoom {
public:
    tmView400Procent() : tmViewZoom("Zoom 400%", "Shrink image 400%.", 4.0f, false) {}
};
