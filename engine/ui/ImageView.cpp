/*
 * Shows one picture and resizes the widget to it at every swap. loadTexture looks a picture up and
 * hands it to setSpriteFrame, which does the swap; both keep the current picture when there is no
 * new one.
 */
#include "engine/ui/ImageView.h"

namespace qb {

namespace {
// pictureName returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoPicture;
}

RefPtr<ImageView> ImageView::create() {
    return RefPtr<ImageView>(new ImageView());
}

RefPtr<ImageView> ImageView::create(std::string_view picture, PictureSource source) {
    RefPtr<ImageView> view = create();
    return view->loadTexture(picture, source) ? view : nullptr;
}

bool ImageView::loadTexture(std::string_view picture, PictureSource source) {
    RefPtr<SpriteFrame> frame = UiPicture::find(picture, source, "image '" + name() + "'");
    if (!frame) {
        return false;
    }
    setSpriteFrame(std::move(frame));
    return true;
}

void ImageView::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        return;
    }
    frame_ = std::move(frame);
    setContentSize(frame_->size());
}

const std::string& ImageView::pictureName() const {
    return frame_ ? frame_->name() : kNoPicture;
}

void ImageView::draw(Renderer& r, const Affine& nodeToWorld, Color4 color) {
    if (frame_) {
        UiPicture::draw(r, *frame_, contentSize(), nodeToWorld, color);
    }
}

}  // namespace qb
