#pragma once

#include <string_view>

#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiPicture.h"
#include "engine/ui/Widget.h"

namespace qb {

// A pressable picture. It takes touches that begin inside it, swallows them, shows its pressed
// picture while the finger is inside, and reports every phase to its touch handler. Its content
// size follows the normal picture; the pressed and disabled pictures default to the normal one.
class Button : public Widget {
public:
    static RefPtr<Button> create();
    // Null (with the cause logged) when a picture cannot be had; empty names mean "the normal".
    static RefPtr<Button> create(std::string_view normal, std::string_view pressed = {},
                                 std::string_view disabled = {},
                                 PictureSource source = PictureSource::SheetFrame);
    std::string_view className() const override { return "Button"; }

    // Each returns false and changes nothing when its picture cannot be had. An empty name for
    // the pressed or disabled picture makes it follow the normal one.
    bool loadTextures(std::string_view normal, std::string_view pressed, std::string_view disabled,
                      PictureSource source = PictureSource::SheetFrame);
    bool loadTextureNormal(std::string_view name, PictureSource source = PictureSource::SheetFrame);
    bool loadTexturePressed(std::string_view name,
                            PictureSource source = PictureSource::SheetFrame);
    bool loadTextureDisabled(std::string_view name,
                             PictureSource source = PictureSource::SheetFrame);
    // For pictures made in code; null pressed/disabled follow the normal picture.
    void setPictures(RefPtr<SpriteFrame> normal, RefPtr<SpriteFrame> pressed = nullptr,
                     RefPtr<SpriteFrame> disabled = nullptr);

    // A disabled button shows its disabled picture and takes no touches.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Held with the finger inside: the pressed picture shows.
    bool isPressed() const { return pressed_; }
    // The picture drawn now.
    SpriteFrame* shownFrame() const;

    // A caption centred on the button (made on first use).
    void setTitleText(std::string text, std::string font = std::string(Text::kDefaultFont),
                      int fontSize = Text::kDefaultFontSize);
    Text* titleText() const { return title_.get(); }

    void draw(Renderer& r, const Affine& nodeToWorld, Color4 color) override;

protected:
    Button();
    bool acceptsTouches() const override;
    void onHoldChanged(bool inside) override { pressed_ = inside; }

private:
    // Finds a picture for one slot; an empty name is "no picture of its own".
    bool pictureFor(std::string_view name, PictureSource source, std::string_view slot,
                    RefPtr<SpriteFrame>& out) const;
    void setNormal(RefPtr<SpriteFrame> frame);

    RefPtr<SpriteFrame> normal_, pressedFrame_, disabled_;
    RefPtr<Text> title_;
    bool enabled_ = true;
    bool pressed_ = false;
};

}  // namespace qb
