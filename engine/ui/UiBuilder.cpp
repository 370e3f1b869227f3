/*
 * Assembles UI objects from widgets, drawing components and input components, and returns the main
 * component for the caller to adjust further. The simple helpers place a widget, then add their
 * own component to the same object. Composite controls also create child objects and hand
 * references to them to the controlling component on the outer object.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/base/Transform.h"

namespace td::ui {

namespace {
// A null parent gives an unattached object and leaves the choice of scene to createObject;
// otherwise the object is created in the parent's scene before it is attached.
GameObject* child(GameObject* parent, const std::string& name) {
    GameObject* g = createObject(name, parent ? parent->scene() : nullptr);
    if (parent) g->transform()->setParent(parent->transform(), false);
    return g;
}
// On a stretched widget the size is a difference from the parent's size, so the inset is taken off
// twice, once for each side. An inset of {12, 6} gives a size of {-24, -12}: inside a 200 x 80
// button that leaves 176 x 68.
Widget* stretched(GameObject* parent, const std::string& name, Vec2 inset = {0, 0}) {
    Widget* w = child(parent, name)->addComponent<Widget>();
    w->stretchToParent();
    w->size = -inset * 2.0f;
    return w;
}
}  // namespace

Canvas* makeCanvas(const std::string& name, int sortingOrder, Scene* scene) {
    GameObject* g = createObject(name, scene);
    Canvas* c = g->addComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
}

Widget* makeWidget(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Widget* w = child(parent, name)->addComponent<Widget>();
    w->size = size;
    w->setAnchoredPosition(pos);
    return w;
}

// Size and anchored position keep their numbers, which then count from the new point. A null
// widget is ignored.
void anchor(Widget* w, Vec2 at) {
    if (!w) return;
    w->anchorMin = w->anchorMax = at;
    w->pivot = at;
}

Label* makeLabel(GameObject* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                 float fontSize, Color color) {
    Widget* w = makeWidget(parent, name, pos, size);
    Label* l = w->gameObject()->addComponent<Label>();
    l->text = text;
    l->fontSize = fontSize;
    l->color = color;
    return l;
}

UiSprite* makeSprite(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 pos, Vec2 size,
                     Color color) {
    Widget* w = makeWidget(parent, name, pos, size);
    UiSprite* s = w->gameObject()->addComponent<UiSprite>();
    s->sprite = sprite;
    s->color = color;
    // Both axes must be zero for this: {100, 0} is kept as given. The sprite name has to be set
    // first, because the native size is looked up by it.
    if (size == Vec2(0, 0)) s->setNativeSize();
    return s;
}

UiRect* makeRect(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Color color) {
    Widget* w = makeWidget(parent, name, pos, size);
    UiRect* r = w->gameObject()->addComponent<UiRect>();
    r->color = color;
    return r;
}

Button* makeButton(GameObject* parent, const std::string& name, const std::string& sprite, const std::string& caption,
                   Vec2 pos, Vec2 size, float fontSize) {
    UiSprite* s = makeSprite(parent, name, sprite, pos, size);
    GameObject* g = s->gameObject();
    Button* b = g->addComponent<Button>();
    if (!caption.empty()) {
        Widget* cw = stretched(g, "Caption", {12, 6});
        Label* l = cw->gameObject()->addComponent<Label>();
        l->text = caption;
        l->fontSize = fontSize;
        l->outline = 3;
        l->outlineColor = {0.1f, 0.12f, 0.18f, 1};
    }
    return b;
}

Grid* makeGrid(GameObject* parent, const std::string& name, Vec2 pos, Vec2 cellSize, int columns) {
    Widget* w = makeWidget(parent, name, pos, {0, 0});
    Grid* g = w->gameObject()->addComponent<Grid>();
    g->cellSize = cellSize;
    g->columns = columns;
    return g;
}

ScrollView* makeScrollView(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 cellSize,
                           int columns, bool vertical) {
    Widget* w = makeWidget(parent, name, pos, size);
    GameObject* g = w->gameObject();
    // The content's top-left corner starts at the viewport's.
    Widget* cw = makeWidget(g, "Content", {0, 0}, {0, 0});
    anchor(cw, {0, 1});
    Grid* grid = cw->gameObject()->addComponent<Grid>();
    grid->cellSize = cellSize;
    grid->columns = columns;
    grid->pivot = {0, 1};
    ScrollView* sv = g->addComponent<ScrollView>();
    sv->content.reset(cw->gameObject());
    sv->vertical = vertical;
    // The two flags are opposites, so the view starts out scrolling along exactly one axis.
    sv->horizontal = !vertical;
    return sv;
}

Slider* makeSlider(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, float minValue, float maxValue,
                   float value) {
    UiSprite* track = makeSprite(parent, name, "bar_frame", pos, size);
    GameObject* g = track->gameObject();
    Widget* fw = stretched(g, "Fill", {4, 4});
    UiSprite* fill = fw->gameObject()->addComponent<UiSprite>();
    fill->sprite = "bar";
    fill->color = {0.45f, 0.85f, 0.3f, 1};
    // The handle is taller than the track: a track height of 30 gives a 48 x 48 circle.
    UiSprite* handle = makeSprite(g, "Handle", "circle", {0, 0}, {size.y * 1.6f, size.y * 1.6f},
                                  {1, 1, 1, 1});
    Slider* s = g->addComponent<Slider>();
    // Range and parts come before the value, so that the value is set against the final limits
    // with the fill and handle already attached.
    s->minValue = minValue;
    s->maxValue = maxValue;
    s->fill.reset(fill);
    s->handle.reset(handle->gameObject());
    s->setValueWithoutNotify(value);
    return s;
}

TextField* makeTextField(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                         const std::string& placeholder, int maxLength, float fontSize) {
    UiSprite* bg = makeSprite(parent, name, "panel", pos, size, {1, 1, 1, 1});
    GameObject* g = bg->gameObject();
    Widget* tw = stretched(g, "Text", {24, 8});
    Label* text = tw->gameObject()->addComponent<Label>();
    text->fontSize = fontSize;
    text->align = TextStyle::Left;
    text->color = {0.12f, 0.14f, 0.2f, 1};
    Widget* pw = stretched(g, "Placeholder", {24, 8});
    Label* ph = pw->gameObject()->addComponent<Label>();
    ph->fontSize = fontSize;
    ph->align = TextStyle::Left;
    ph->color = {0.45f, 0.48f, 0.55f, 1};
    TextField* f = g->addComponent<TextField>();
    f->placeholder = placeholder;
    f->textLabel.reset(text);
    f->placeholderLabel.reset(ph);
    f->caretColor = text->color;
    f->setMaxLength(maxLength);
    f->setText("");
    return f;
}

Dialog* makeDialog(GameObject* parent, const std::string& name, Vec2 size, const std::string& title) {
    UiSprite* bg = makeSprite(parent, name, "dialog", {0, 0}, size);
    GameObject* g = bg->gameObject();
    if (!title.empty()) {
        // In a 900 x 600 dialog the title sits at y = 300 - 70 = 230 above the centre and is 820
        // wide, which leaves 40 free on each side.
        Label* t = makeLabel(g, "Title", title, {0, size.y * 0.5f - 70}, {size.x - 80, 90}, 56);
        t->outline = 4;
        t->outlineColor = {0.1f, 0.12f, 0.18f, 1};
    }
    TweenPosition* drop = addTweenPosition(g, {0, 800, 0}, {0, 0, 0}, 0.3f);
    drop->curve = TweenCurve::BackOut;
    // Real time lets the drop play while the game stands still at time scale 0.
    drop->realTime = true;
    Dialog* d = g->addComponent<Dialog>();
    g->setActive(false);
    return d;
}

}  // namespace td::ui
