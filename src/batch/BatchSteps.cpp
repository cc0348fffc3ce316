#include "batch/BatchSteps.h"

#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/Mirror.h"
#include "addons/adjust/Negative.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Rotate90.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/edit/Crop.h"
#include "addons/effects/Blur.h"
#include "addons/effects/DirectionalBlur.h"
#include "addons/effects/Tint.h"
#include "kernels/pixels/PointOps.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/image/tmImage.h"
#include "model/records/tmCommandBase.h"

#include <algorithm>
#include <cstdint>

namespace batch {

namespace {

constexpr int kKinds = int(OpKind::Crop) + 1;

template <class T> bool IsA(const cAddOnBase* addOn) {
    return dynamic_cast<const T*>(addOn) != nullptr;
}

bool Matches(OpKind kind, const cAddOnBase* a) {
    switch (kind) {
    case OpKind::Negative:
        return IsA<tmNegativeEffect>(a);
    case OpKind::MirrorH:
        return IsA<tmMirrorHorizontal>(a);
    case OpKind::MirrorV:
        return IsA<tmMirrorVertical>(a);
    case OpKind::RotateCW:
        return IsA<tmRotate90CW>(a);
    case OpKind::RotateCCW:
        return IsA<tmRotate90CCW>(a);
    case OpKind::BlurH:
        return IsA<tmBlurHorizontal>(a);
    case OpKind::BlurV:
        return IsA<tmBlurVertical>(a);
    case OpKind::TintRed:
        return IsA<tmTint>(a);
    case OpKind::TintGreen:
        return IsA<tmTintGreen>(a);
    case OpKind::TintBlue:
        return IsA<tmTintBlue>(a);
    case OpKind::Blur:
        return IsA<tmBlur>(a);
    case OpKind::BrightnessContrast:
        return IsA<tmBrightnessContrast>(a);
    case OpKind::WhiteBalance:
        return IsA<tmWhiteBalance>(a);
    case OpKind::Threshold:
        return IsA<tmThresshold>(a);
    case OpKind::Resize:
        return IsA<tmResize>(a);
    case OpKind::Crop:
        return IsA<tmCrop>(a);
    }
    return false;
}

std::string SizeText(long long width, long long height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The new size as the resize dialog computes it from what was typed: the ratio of the picture
// in single precision, the other side truncated and at least 1.
void ResizeTarget(const Operation& op, int width, int height, long long& newWidth,
                  long long& newHeight) {
    const float ratio = float(double(height) / double(width));
    // A percentage carries one value; the sizes carry two (a missing side is 0).
    const int typedWidth = op.values.empty() ? 0 : op.values[0];
    const int typedHeight = op.values.size() > 1 ? op.values[1] : 0;
    switch (op.resize) {
    case ResizeForm::Both:
        newWidth = typedWidth;
        newHeight = typedHeight;
        break;
    case ResizeForm::WidthOnly:
        newWidth = typedWidth;
        newHeight = CResize::HeightForWidth(ratio, typedWidth);
        break;
    case ResizeForm::HeightOnly:
        newWidth = CResize::WidthForHeight(ratio, typedHeight);
        newHeight = typedHeight;
        break;
    case ResizeForm::Percent:
        newWidth = (long long)width * op.values[0] / 100;
        newHeight = (long long)height * op.values[0] / 100;
        break;
    }
    newWidth = std::max(newWidth, 1LL);
    newHeight = std::max(newHeight, 1LL);
}

std::unique_ptr<tmCommandBase> MakeUnlabelled(const Operation& op, int width, int height,
                                              std::string& error) {
    switch (op.kind) {
    case OpKind::Negative:
    case OpKind::MirrorH:
    case OpKind::MirrorV:
    case OpKind::RotateCW:
    case OpKind::RotateCCW:
    case OpKind::BlurH:
    case OpKind::BlurV:
    case OpKind::TintRed:
    case OpKind::TintGreen:
    case OpKind::TintBlue:
        return std::make_unique<tmAddOnCommand>();
    case OpKind::Blur: {
        auto record = std::make_unique<tmBlurCmd>();
        record->m_Radius = tmBlurDialog::LimitRadius(op.values[0], width, height);
        return record;
    }
    case OpKind::BrightnessContrast: {
        auto record = std::make_unique<tmBrightnessContrastCmd>();
        kernels::BuildToneTable(op.values[0], op.values[1], record->m_Table);
        return record;
    }
    case OpKind::WhiteBalance: {
        auto record = std::make_unique<tmWhiteBalanceCmd>();
        record->m_Temperature = op.values[0];
        return record;
    }
    case OpKind::Threshold: {
        auto record = std::make_unique<tmThressholdCmd>();
        record->m_Limit = op.values[0];
        return record;
    }
    case OpKind::Resize: {
        long long newWidth = 0, newHeight = 0;
        ResizeTarget(op, width, height, newWidth, newHeight);
        if (!tmResize::SizeAllowed(newWidth, newHeight)) {
            error = op.text + ": " + SizeText(newWidth, newHeight) +
                    " pixels is more than this computer's memory allows";
            return nullptr;
        }
        auto record = std::make_unique<tmResizeCmd>();
        record->m_Width = int(newWidth);
        record->m_Height = int(newHeight);
        return record;
    }
    case OpKind::Crop: {
        const long long x = op.values[0], y = op.values[1], w = op.values[2], h = op.values[3];
        if (x + w > width || y + h > height) {
            error = op.text + ": the rectangle is not inside the " + SizeText(width, height) +
                    " picture";
            return nullptr;
        }
        auto record = std::make_unique<tmCropCmd>();
        record->m_Point1 = wxPoint(int(x), int(y));
        record->m_Point2 = wxPoint(int(x + w - 1), int(y + h - 1));
        return record;
    }
    }
    error = op.text + ": not an operation";
    return nullptr;
}

} // namespace

BatchAddOns::BatchAddOns(const cAddOnHandler& registry) : m_ByKind(kKinds, nullptr) {
    for (int k = 0; k < kKinds; ++k)
        for (int i = 0; i < registry.GetCount() && !m_ByKind[size_t(k)]; ++i) {
            cAddOnBase* addOn = registry.Get(i);
            if (addOn && Matches(OpKind(k), addOn))
                m_ByKind[size_t(k)] = addOn;
        }
}

cAddOnBase* BatchAddOns::For(OpKind kind) const {
    return m_ByKind[size_t(kind)];
}

bool BatchAddOns::Complete(std::string& missing) const {
    for (int k = 0; k < kKinds; ++k)
        if (!m_ByKind[size_t(k)]) {
            missing = "operation number " + std::to_string(k);
            return false;
        }
    return true;
}

std::unique_ptr<tmCommandBase> MakeRecord(const Operation& op, const cAddOnBase& addOn, int width,
                                          int height, std::string& error) {
    std::unique_ptr<tmCommandBase> record = MakeUnlabelled(op, width, height, error);
    if (record) {
        const bool extended = dynamic_cast<tmAddOnCommandExtend*>(record.get()) != nullptr;
        record->Set(addOn.GetName(), addOn.m_Index,
                    extended ? tmCommandBase::kExtended : tmCommandBase::kPlain);
    }
    return record;
}

bool ApplyOperations(const std::vector<Operation>& ops, const BatchAddOns& addOns, tmImage& image,
                     std::string& error, std::vector<std::unique_ptr<tmCommandBase>>* records) {
    for (const Operation& op : ops) {
        cAddOnBase* addOn = addOns.For(op.kind);
        if (!addOn) {
            error = op.text + ": the editor has no such change";
            return false;
        }
        std::unique_ptr<tmCommandBase> record =
            MakeRecord(op, *addOn, image.GetWidth(), image.GetHeight(), error);
        if (!record)
            return false;
        addOn->Apply(&image, record.get());
        if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
            error = op.text + ": the change left no picture";
            return false;
        }
        if (records)
            records->push_back(std::move(record));
    }
    return true;
}

} // namespace batch
