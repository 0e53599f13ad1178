#pragma once

namespace hostrake {

enum class PointerShape { Default, Busy, Hand, Arrow };

// The main window's one pointer setting, shared by its lists and buttons.
class WindowPointer {
public:
    virtual ~WindowPointer() = default;
    virtual PointerShape shape() const = 0;
    virtual void setShape(PointerShape shape) = 0;
};

} // namespace hostrake
