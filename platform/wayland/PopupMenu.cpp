#include "platform/wayland/PopupMenu.h"

#include <algorithm>
#include <string>

#include <cairo.h>
#include <pango/pangocairo.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/wayland/Connection.h"
#include "platform/wayland/FigureSurface.h"
#include "platform/wayland/SharedMemory.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {

namespace {

// Sizes in surface pixels.
constexpr int kItemHeight = 24, kSeparatorHeight = 9, kMarkColumn = 26, kArrowColumn = 26, kBorder = 1;
constexpr const char* kFont = "Sans 10";

struct Colour {
    double r, g, b;
};
constexpr Colour kBackground{0.97, 0.97, 0.97}, kFrame{0.55, 0.55, 0.55}, kText{0.1, 0.1, 0.1},
    kHighlight{0.24, 0.48, 0.84}, kHighlightText{1, 1, 1}, kRule{0.8, 0.8, 0.8};

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

PangoLayout* CaptionLayout(cairo_t* cr, const MenuItem& item) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    if (item.isDefault) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, item.caption.data(), int(item.caption.size()));
    return layout;
}

}  // namespace

struct PopupMenu::Level {
    PopupMenu* menu = nullptr;
    std::optional<MenuItemId> parent;
    std::vector<const MenuItem*> items;
    std::vector<int> rowTop;
    int width = 0, height = 0;
    int highlighted = -1;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_popup* popup = nullptr;
    std::unique_ptr<SharedMemory> memory;
    wl_buffer* buffer = nullptr;
    bool configured = false;

    int RowAt(double y) const {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int bottom = i + 1 < items.size() ? rowTop[i + 1] : height - kBorder;
            if (y >= rowTop[i] && y < bottom) return items[i]->kind == ItemKind::Separator ? -1 : int(i);
        }
        return -1;
    }
    int RowHeight(std::size_t row) const {
        return items[row]->kind == ItemKind::Separator ? kSeparatorHeight : kItemHeight;
    }
    ~Level() {
        if (popup) xdg_popup_destroy(popup);
        if (xdgSurface) xdg_surface_destroy(xdgSurface);
        if (surface) wl_surface_destroy(surface);
        if (buffer) wl_buffer_destroy(buffer);
    }
};

PopupMenu::PopupMenu(Connection& connection, FigureSurface& figure, const MenuMarks& marks, int x, int y,
                     std::uint32_t serial, Chosen chosen)
    : connection_(connection), figure_(figure), marks_(marks), serial_(serial), chosen_(std::move(chosen)),
      scale_(figure.Scale()) {
    figure_.SetKeyboardInteractive(true);  // the menu's keys reach the popups through the figure
    Open(std::nullopt, x, y, 1, 1);
}

PopupMenu::~PopupMenu() {
    CloseAbove(0);
    levels_.clear();
    figure_.SetKeyboardInteractive(false);
}

bool PopupMenu::Owns(wl_surface* surface) const {
    return std::ranges::any_of(levels_, [surface](const auto& l) { return l->surface == surface; });
}

void PopupMenu::Open(std::optional<MenuItemId> parent, int anchorX, int anchorY, int anchorWidth, int anchorHeight) {
    auto level = std::make_unique<Level>();
    level->menu = this;
    level->parent = parent;
    for (const MenuItem& item : kMenuItems)
        if (item.parent == parent) level->items.push_back(&item);

    // Measure the captions once, on a scratch surface.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    int textWidth = 0, top = kBorder;
    for (const MenuItem* item : level->items) {
        level->rowTop.push_back(top);
        top += item->kind == ItemKind::Separator ? kSeparatorHeight : kItemHeight;
        if (item->kind == ItemKind::Separator) continue;
        PangoLayout* layout = CaptionLayout(cr, *item);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        textWidth = std::max(textWidth, w);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    level->width = kBorder + kMarkColumn + textWidth + kArrowColumn + kBorder;
    level->height = top + kBorder;

    level->surface = wl_compositor_create_surface(connection_.Compositor());
    wl_surface_set_buffer_scale(level->surface, scale_);
    level->xdgSurface = xdg_wm_base_get_xdg_surface(connection_.WmBase(), level->surface);
    static const xdg_surface_listener surfaceListener = {&PopupMenu::SurfaceConfigure};
    xdg_surface_add_listener(level->xdgSurface, &surfaceListener, level.get());

    xdg_positioner* positioner = xdg_wm_base_create_positioner(connection_.WmBase());
    xdg_positioner_set_size(positioner, level->width, level->height);
    xdg_positioner_set_anchor_rect(positioner, anchorX, anchorY, anchorWidth, anchorHeight);
    const bool root = !parent;
    xdg_positioner_set_anchor(positioner, root ? XDG_POSITIONER_ANCHOR_BOTTOM_RIGHT : XDG_POSITIONER_ANCHOR_TOP_RIGHT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_constraint_adjustment(
        positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X |
                        (root ? XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X : 0));
    if (!root) xdg_positioner_set_offset(positioner, 0, -kBorder);
    level->popup = xdg_surface_get_popup(level->xdgSurface, root ? nullptr : levels_.back()->xdgSurface, positioner);
    xdg_positioner_destroy(positioner);
    static const xdg_popup_listener popupListener = {
        [](void*, xdg_popup*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}, &PopupMenu::PopupDone,
        [](void*, xdg_popup*, std::uint32_t) {}};
    xdg_popup_add_listener(level->popup, &popupListener, level.get());
    if (root) zwlr_layer_surface_v1_get_popup(figure_.LayerSurface(), level->popup);
    if (wl_seat* seat = connection_.BindSeat()) xdg_popup_grab(level->popup, seat, serial_);
    wl_surface_commit(level->surface);
    levels_.push_back(std::move(level));
}

void PopupMenu::SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* level = static_cast<Level*>(data);
    xdg_surface_ack_configure(surface, serial);
    level->configured = true;
    level->menu->Draw(*level);
}

void PopupMenu::PopupDone(void* data, xdg_popup*) {
    auto* level = static_cast<Level*>(data);
    PopupMenu* menu = level->menu;
    std::size_t index = 0;
    if (!menu->LevelOf(level->surface, &index)) return;
    if (index == 0) {
        menu->Finish(std::nullopt);
    } else {
        menu->CloseAbove(index - 1);
    }
}

void PopupMenu::CloseAbove(std::size_t level) {
    while (levels_.size() > level + 1) levels_.pop_back();  // the innermost popup goes first
    if (level < levels_.size()) Draw(*levels_[level]);
}

PopupMenu::Level* PopupMenu::LevelOf(wl_surface* surface, std::size_t* index) {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i]->surface != surface) continue;
        if (index) *index = i;
        return levels_[i].get();
    }
    return nullptr;
}

void PopupMenu::Draw(Level& level) {
    if (!level.configured) return;
    const int w = level.width * scale_, h = level.height * scale_, stride = w * 4;
    auto memory = std::make_unique<SharedMemory>(connection_.Shm(), std::size_t(stride) * std::size_t(h));
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(memory->Pixels(0)),
                                                                  CAIRO_FORMAT_ARGB32, w, h, stride);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, scale_, scale_);
    SetColour(cr, kFrame);
    cairo_paint(cr);
    SetColour(cr, kBackground);
    cairo_rectangle(cr, kBorder, kBorder, level.width - 2 * kBorder, level.height - 2 * kBorder);
    cairo_fill(cr);
    for (std::size_t row = 0; row < level.items.size(); ++row) {
        const MenuItem& item = *level.items[row];
        const double top = level.rowTop[row], rowHeight = level.RowHeight(row);
        if (item.kind == ItemKind::Separator) {
            SetColour(cr, kRule);
            cairo_rectangle(cr, kBorder + 4, top + rowHeight / 2 - 0.5, level.width - 2 * kBorder - 8, 1);
            cairo_fill(cr);
            continue;
        }
        const bool lit = int(row) == level.highlighted;
        if (lit) {
            SetColour(cr, kHighlight);
            cairo_rectangle(cr, kBorder, top, level.width - 2 * kBorder, rowHeight);
            cairo_fill(cr);
        }
        const Colour ink = lit ? kHighlightText : kText;
        SetColour(cr, ink);
        const double midY = top + rowHeight / 2, markX = kBorder + kMarkColumn / 2.0;
        if (item.kind == ItemKind::AutoCheck && marks_.Checked(item.id)) {
            if (item.group != RadioGroup::None) {  // a radio bullet
                cairo_arc(cr, markX, midY, 3.5, 0, 6.2832);
                cairo_fill(cr);
            } else {  // a check mark
                cairo_set_line_width(cr, 2);
                cairo_move_to(cr, markX - 5, midY);
                cairo_line_to(cr, markX - 1.5, midY + 4);
                cairo_line_to(cr, markX + 5, midY - 4.5);
                cairo_stroke(cr);
            }
        }
        PangoLayout* layout = CaptionLayout(cr, item);
        int tw = 0, th = 0;
        pango_layout_get_pixel_size(layout, &tw, &th);
        cairo_move_to(cr, kBorder + kMarkColumn, midY - th / 2.0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        if (item.kind == ItemKind::Submenu) {  // an arrow to the right
            const double x = level.width - kBorder - kArrowColumn / 2.0;
            cairo_move_to(cr, x - 2.5, midY - 4.5);
            cairo_line_to(cr, x + 2.5, midY);
            cairo_line_to(cr, x - 2.5, midY + 4.5);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    wl_buffer* buffer = memory->Buffer(0, w, h);
    wl_surface_attach(level.surface, buffer, 0, 0);
    wl_surface_damage_buffer(level.surface, 0, 0, w, h);
    wl_surface_commit(level.surface);
    if (level.buffer) wl_buffer_destroy(level.buffer);
    level.buffer = buffer;
    level.memory = std::move(memory);
}

void PopupMenu::Highlight(std::size_t index, int row) {
    Level& level = *levels_[index];
    if (level.highlighted == row) return;
    level.highlighted = row;
    Draw(level);
}

// Opens the row's submenu, or chooses the row's item.
void PopupMenu::Enter(std::size_t index, int row, bool fromKeys) {
    if (row < 0) return;
    Level& level = *levels_[index];
    const MenuItem& item = *level.items[std::size_t(row)];
    if (item.kind != ItemKind::Submenu) {
        Finish(item.id);
        return;
    }
    if (index + 1 < levels_.size() && levels_[index + 1]->parent == item.id) return;  // open already
    CloseAbove(index);
    Open(item.id, 0, level.rowTop[std::size_t(row)], level.width, level.RowHeight(std::size_t(row)));
    if (fromKeys) {
        Level& sub = *levels_.back();
        sub.highlighted = 0;
    }
}

void PopupMenu::Step(Level& level, int direction) {
    const int count = int(level.items.size());
    int row = level.highlighted;
    for (int tries = 0; tries < count; ++tries) {
        row = row < 0 ? (direction > 0 ? 0 : count - 1) : (row + direction + count) % count;
        if (level.items[std::size_t(row)]->kind != ItemKind::Separator) break;
    }
    level.highlighted = row;
    Draw(level);
}

void PopupMenu::PointerMotion(wl_surface* surface, double, double y) {
    std::size_t index = 0;
    Level* level = LevelOf(surface, &index);
    if (!level) return;
    const int row = level->RowAt(y);
    if (row == level->highlighted) return;
    if (row >= 0 && level->items[std::size_t(row)]->kind == ItemKind::Submenu) {
        Highlight(index, row);
        Enter(index, row, false);
        return;
    }
    if (index + 1 < levels_.size()) CloseAbove(index);
    Highlight(index, row);
}

void PopupMenu::PointerLeave(wl_surface* surface) {
    std::size_t index = 0;
    Level* level = LevelOf(surface, &index);
    if (!level || index + 1 < levels_.size()) return;  // the open submenu keeps its row lit
    Highlight(index, -1);
}

void PopupMenu::PointerButton(wl_surface* surface, bool pressed) {
    std::size_t index = 0;
    Level* level = LevelOf(surface, &index);
    if (!level || pressed) return;  // an item is chosen as the button comes up over it
    Enter(index, level->highlighted, false);
}

void PopupMenu::Key(std::uint32_t keysym) {
    if (levels_.empty()) return;
    const std::size_t index = levels_.size() - 1;
    Level& level = *levels_.back();
    switch (keysym) {
        case XKB_KEY_Down: Step(level, 1); break;
        case XKB_KEY_Up: Step(level, -1); break;
        case XKB_KEY_Right:
            if (level.highlighted >= 0 && level.items[std::size_t(level.highlighted)]->kind == ItemKind::Submenu)
                Enter(index, level.highlighted, true);
            break;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
        case XKB_KEY_space: Enter(index, level.highlighted, true); break;
        case XKB_KEY_Left:
            if (index > 0) CloseAbove(index - 1);
            break;
        case XKB_KEY_Escape:
            if (index > 0) {
                CloseAbove(index - 1);
            } else {
                Finish(std::nullopt);
            }
            break;
        default: break;
    }
}

void PopupMenu::Finish(std::optional<MenuItemId> item) {
    if (finished_) return;
    finished_ = true;
    chosen_(item);
}

}  // namespace wayland
