// The input controls of the six working pages and their life cycle: each
// page's controls are listed once as data (what to create, in creation order;
// what leaving the page hides; which page buttons leaving it disposes of),
// and one routine creates, hides or disposes of the controls a list names.
//
// Every input is created once, at the view's first update, hidden at once
// after its creation; a control that several pages list is created by the
// first page (in page order) that creates it and keeps that page's
// rectangle, style and text limit. Leaving a page hides its inputs and
// disposes of its labels and buttons; at teardown each page disposes of
// everything it hides or disposes of, so a shared control is freed once, by
// the first page that lists it.
#include <type_traits>
#include <variant>
#include <vector>

#include "app/NuvolexView.h"

namespace {

using V = CNUVOLEXView;

// A page-control pointer of the view.
using Slot = std::variant<CEdit**, CComboBox**, CStatic**, CButton**, CScrollBar**>;

// Stores the address of the view's pointer member, not its value, so a list built before creation
// still reaches the control once it exists.
template <class T> Slot SlotOf(T*& pointer)
{
    return &pointer;
}

CWnd* ControlIn(const Slot& slot)
{
    // Reads the pointer as it is at call time; the result is null for a control not yet created.
    return std::visit([](auto** pointer) -> CWnd* { return *pointer; }, slot);
}

void Dispose(const Slot& slot)
{
    // Hands the typed pointer member itself to DisposeControl, so it works on the view's own
    // member rather than a copy.
    std::visit([](auto** pointer) { V::DisposeControl(*pointer); }, slot);
}

void Hide(const Slot& slot)
{
    // A null member is skipped, so a list may name controls that were never created.
    if (CWnd* control = ControlIn(slot)) control->ShowWindow(SW_HIDE);
}

// These styles include WS_VISIBLE, yet CreateInput hides each control right after creating it.
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kCombo = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
// For statics and buttons; their extra style bits are added in the list entries.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// A combo box's rectangle reaches this far below its field: the drop-down list.
constexpr int kDropHeight = 120;

// One input of a creation list.
struct Input {
    Slot slot;
    UINT id;
    DWORD style;
    CRect rect;
    // Applied only to edits.
    int limit = 0;            // 0: no text limit
    CFont* font = nullptr;    // nullptr: the platform's default
    const char* caption = ""; // statics and buttons
};

// Creates one control of the type the slot holds, stores it in the view's member and leaves it
// hidden.
void CreateInput(const Input& in, V& view)
{
    std::visit(
        [&](auto** pointer) {
            using T = std::remove_pointer_t<std::remove_pointer_t<decltype(pointer)>>;
            // An existing control is left as it is, so the first page to create a shared control
            // fixes its rectangle, style, text limit and font.
            if (*pointer) return;
            auto* control = new T;
            *pointer = control;
            // Edits, combo boxes and scroll bars take no caption in Create; statics and buttons
            // take `caption`.
            if constexpr (std::is_same_v<T, CEdit> || std::is_same_v<T, CComboBox> || std::is_same_v<T, CScrollBar>)
                control->Create(in.style, in.rect, &view, in.id);
            else
                control->Create(in.caption, in.style, in.rect, &view, in.id);
            if constexpr (std::is_same_v<T, CEdit>) {
                // Only edits get a text limit, and a zero limit leaves the edit's default.
                if (in.limit) control->LimitText(in.limit);
            }
            if (in.font) control->SetFont(in.font);
            // Creation made it visible; hiding it here keeps every input hidden until a page shows
            // it.
            control->ShowWindow(SW_HIDE);
        },
        in.slot);
}

Input Edit(CEdit*& slot, UINT id, CRect rect, int limit, DWORD extra = 0)
{
    // `extra` adds styles such as ES_READONLY or ES_MULTILINE; `limit` counts characters, 0 for
    // none.
    return {SlotOf(slot), id, kEdit | extra, rect, limit};
}

Input ReadOnly(CEdit*& slot, UINT id, CRect rect, int limit = 0)
{
    // Read-only edits have no limit unless one is given, as for 2395 and 2530.
    return Edit(slot, id, rect, limit, ES_READONLY);
}

// `rect` is the field; the list below it is added.
Input Combo(CComboBox*& slot, UINT id, CRect rect, DWORD extra = 0)
{
    // The given bottom is ignored: CRect(60, 145, 410, 0) becomes (60, 145, 410, 265), the field
    // plus its drop-down list.
    rect.bottom = rect.top + kDropHeight;
    return {SlotOf(slot), id, kCombo | extra, rect};
}

// The page lists: what a page's create operation creates (in order), what
// leaving it hides and which of its buttons leaving it disposes of.
struct PageLists {
    // Built afresh on each call from the view's member addresses; one page's create, leave and
    // destroy operations all use the same builder, so the three stay in step.
    std::vector<Input> create;
    std::vector<Slot> hide;
    std::vector<Slot> dispose;
};

template <class T, size_t N> void AddColumn(std::vector<Slot>& list, T* (&column)[N])
{
    // Each element's address is appended in array order; N comes from the array type.
    for (T*& pointer : column)
        list.push_back(SlotOf(pointer));
}

// Applies AddColumn to each array in argument order.
template <class... Columns> void AddColumns(std::vector<Slot>& list, Columns&... columns)
{
    (AddColumn(list, columns), ...);
}

void AddSlots(std::vector<Slot>& list, std::initializer_list<Slot> slots)
{
    list.insert(list.end(), slots);
}

PageLists HeaderLists(V& v)
{
    PageLists p;
    p.create = {
        {SlotOf(v.m_pStatic3000), 3000, kChild | WS_GROUP | SS_BITMAP, CRect(315, 3, 655, 58)},
        Edit(v.m_pEdit1038, 1038, CRect(60, 90, 410, 112), 35),
        Edit(v.m_pEdit1039, 1039, CRect(530, 90, 880, 112), 35),
        Edit(v.m_pEdit1041, 1041, CRect(530, 145, 830, 167), 25),
        Edit(v.m_pEdit1046, 1046, CRect(530, 310, 650, 332), 5),
        Edit(v.m_pEdit1049, 1049, CRect(530, 310, 630, 332), 15),
        Edit(v.m_pEdit1050, 1050, CRect(60, 365, 410, 387), 35),
        Edit(v.m_pEdit1051, 1051, CRect(530, 365, 630, 387), 10),
        Edit(v.m_pEdit1053, 1053, CRect(60, 420, 410, 442), 35),
        Edit(v.m_pEdit1054, 1054, CRect(60, 475, 180, 497), 2),
        Edit(v.m_pEdit1055, 1055, CRect(230, 475, 350, 497), 2),
        ReadOnly(v.m_pEdit1056, 1056, CRect(400, 475, 520, 497)),
        Edit(v.m_pEdit1057, 1057, CRect(530, 420, 880, 460), 50, ES_MULTILINE),
        Combo(v.m_pCombo1040, 1040, CRect(60, 145, 410, 0)),
        Combo(v.m_pCombo1043, 1043, CRect(530, 200, 830, 0)),
        Combo(v.m_pCombo1044, 1044, CRect(60, 255, 180, 0)),
        Combo(v.m_pCombo1045, 1045, CRect(530, 255, 730, 0)),
        Combo(v.m_pCombo1047, 1047, CRect(650, 310, 750, 0)),
        Combo(v.m_pCombo1804, 1804, CRect(630, 310, 710, 0)),
        Combo(v.m_pCombo1048, 1048, CRect(60, 310, 360, 0)),
        Combo(v.m_pCombo1052, 1052, CRect(630, 365, 710, 0)),
    };
    // Leaving the header page hides exactly what it creates, in creation order.
    for (const Input& in : p.create)
        p.hide.push_back(in.slot);
    // Only Next and Cancel go; this page lists no Back button.
    AddSlots(p.dispose, {SlotOf(v.m_pNextButton), SlotOf(v.m_pCancelButton)});
    return p;
}

PageLists GroupsLists(V& v)
{
    PageLists p;
    p.create = {
        Edit(v.m_pEdit2146, 2146, CRect(655, 130, 755, 152), 5),
        Edit(v.m_pEdit3004, 3004, CRect(655, 185, 755, 207), 5),
        ReadOnly(v.m_pEdit2147, 2147, CRect(800, 130, 930, 152)),
        ReadOnly(v.m_pEdit2148, 2148, CRect(800, 185, 930, 207)),
        Combo(v.m_pCombo2145, 2145, CRect(460, 245, 550, 0), WS_GROUP),
    };
    // Twelve rows 24 pixels apart and 22 high: row 11 spans 534 to 556, and ids step by row, e.g.
    // 2073 + 11 = 2084.
    for (int r = 0; r < 12; ++r) {
        const int top = 270 + 24 * r;
        const int bottom = top + 22;
        p.create.push_back(Edit(v.m_pEdit2073[r], 2073 + r, CRect(75, top, 205, bottom), 16));
        p.create.push_back(Edit(v.m_pEdit2109[r], 2109 + r, CRect(385, top, 455, bottom), 10));
        p.create.push_back(Edit(v.m_pEdit2121[r], 2121 + r, CRect(465, top, 905, bottom), 50));
        p.create.push_back(
            {SlotOf(v.m_pStatic2133[r]), 2133u + r, kChild | WS_GROUP | SS_BLACKFRAME, CRect(880, top, 900, bottom)});
        p.create.push_back(Combo(v.m_pCombo2085[r], 2085 + r, CRect(295, top, 375, 0)));
        p.create.push_back(Combo(v.m_pCombo2097[r], 2097 + r, CRect(215, top, 285, 0)));
    }
    // WS_GROUP on Dose starts the radio group that Flow Rate joins.
    p.create.push_back({SlotOf(v.m_pButton2149), 2149, kChild | WS_GROUP | BS_RADIOBUTTON, CRect(385, 240, 435, 254), 0,
                        nullptr, "Dose"});
    p.create.push_back(
        {SlotOf(v.m_pButton2150), 2150, kChild | BS_RADIOBUTTON, CRect(385, 255, 455, 269), 0, nullptr, "Flow Rate"});

    // Besides its own single inputs, leaving this page hides header inputs 3000, 1038, 1039, 1050,
    // 1051, 1054 to 1056 and 1052.
    AddSlots(p.hide, {SlotOf(v.m_pStatic3000), SlotOf(v.m_pEdit1038), SlotOf(v.m_pEdit1039), SlotOf(v.m_pEdit1050),
                      SlotOf(v.m_pEdit1051), SlotOf(v.m_pEdit1054), SlotOf(v.m_pEdit1055), SlotOf(v.m_pEdit1056),
                      SlotOf(v.m_pEdit2146), SlotOf(v.m_pEdit3004), SlotOf(v.m_pEdit2147), SlotOf(v.m_pEdit2148),
                      SlotOf(v.m_pCombo1052), SlotOf(v.m_pCombo2145)});
    // Rows were created one row at a time, but hiding goes column by column; each control is still
    // hidden once.
    AddColumns(p.hide, v.m_pEdit2073, v.m_pEdit2109, v.m_pEdit2121, v.m_pStatic2133, v.m_pCombo2085, v.m_pCombo2097);
    AddSlots(p.hide, {SlotOf(v.m_pButton2149), SlotOf(v.m_pButton2150)});

    // 3100 and 3120 are button arrays, and every element goes on the dispose list.
    AddColumns(p.dispose, v.m_pButton3100, v.m_pButton3120);
    AddSlots(p.dispose,
             {SlotOf(v.m_pBackButton), SlotOf(v.m_pNextButton), SlotOf(v.m_pCancelButton), SlotOf(v.m_pScrollBar3180)});
    return p;
}

PageLists AnimalsLists(V& v)
{
    PageLists p;
    p.create = {Combo(v.m_pCombo2163, 2163, CRect(60, 185, 180, 0))};
    for (int r = 0; r < 12; ++r) {
        const int setup = 270 + 24 * r;
        // Recovery rows start 30 pixels lower and sit 22 apart instead of 24: row 1's setup row
        // spans 294 to 316 and its recovery row 322 to 344.
        const int recovery = 300 + 22 * r;
        auto setupRow = [setup](int left, int right) { return CRect(left, setup, right, setup + 22); };
        auto recoveryRow = [recovery](int left, int right) { return CRect(left, recovery, right, recovery + 22); };
        p.create.push_back(Edit(v.m_pEdit2167[r], 2167 + r, setupRow(75, 195), 16));
        p.create.push_back(Edit(v.m_pEdit2179[r], 2179 + r, setupRow(220, 280), 5));
        p.create.push_back(ReadOnly(v.m_pEdit2215[r], 2215 + r, setupRow(400, 490)));
        p.create.push_back(ReadOnly(v.m_pEdit2227[r], 2227 + r, setupRow(500, 590)));
        p.create.push_back(ReadOnly(v.m_pEdit2251[r], 2251 + r, setupRow(690, 760)));
        p.create.push_back(ReadOnly(v.m_pEdit2263[r], 2263 + r, setupRow(780, 830)));
        // A centred static with the tiny font and an empty caption.
        p.create.push_back({SlotOf(v.m_pStatic2287[r]), 2287u + r, kChild | WS_GROUP | SS_CENTER, setupRow(835, 905), 0,
                            &v.m_fontTiny});
        p.create.push_back(ReadOnly(v.m_pEdit2440[r], 2440 + r, recoveryRow(220, 310)));
        p.create.push_back(ReadOnly(v.m_pEdit2452[r], 2452 + r, recoveryRow(320, 380)));
        p.create.push_back(ReadOnly(v.m_pEdit2464[r], 2464 + r, recoveryRow(390, 480)));
        p.create.push_back(ReadOnly(v.m_pEdit2476[r], 2476 + r, recoveryRow(490, 580)));
        p.create.push_back(ReadOnly(v.m_pEdit2488[r], 2488 + r, recoveryRow(585, 685)));
        p.create.push_back(ReadOnly(v.m_pEdit2500[r], 2500 + r, recoveryRow(695, 785)));
        p.create.push_back(ReadOnly(v.m_pEdit2512[r], 2512 + r, recoveryRow(795, 865)));
        p.create.push_back(
            {SlotOf(v.m_pStatic2275[r]), 2275u + r, kChild | WS_GROUP | SS_BLACKFRAME, recoveryRow(875, 895)});
        p.create.push_back(Combo(v.m_pCombo2191[r], 2191 + r, setupRow(290, 330)));
    }

    // Hides header inputs 3000, 1038, 1039, 1050, 1051, 1055 and 1052 along with this page's combo
    // 2163.
    AddSlots(p.hide, {SlotOf(v.m_pStatic3000), SlotOf(v.m_pEdit1038), SlotOf(v.m_pEdit1039), SlotOf(v.m_pEdit1050),
                      SlotOf(v.m_pEdit1051), SlotOf(v.m_pEdit1055), SlotOf(v.m_pCombo1052), SlotOf(v.m_pCombo2163)});
    AddColumns(p.hide, v.m_pEdit2167, v.m_pEdit2179, v.m_pEdit2215, v.m_pEdit2227, v.m_pEdit2251, v.m_pEdit2263,
               v.m_pStatic2287, v.m_pEdit2440, v.m_pEdit2452, v.m_pEdit2464, v.m_pEdit2476, v.m_pEdit2488,
               v.m_pEdit2500, v.m_pEdit2512, v.m_pStatic2275, v.m_pCombo2191);

    // Four button arrays go in full, then the single page buttons and scroll bar 3181.
    AddColumns(p.dispose, v.m_pButton2203, v.m_pButton2239, v.m_pButton3140, v.m_pButton3160);
    AddSlots(p.dispose,
             {SlotOf(v.m_pBackButton), SlotOf(v.m_pNextButton), SlotOf(v.m_pCancelButton), SlotOf(v.m_pScrollBar3181)});
    return p;
}

PageLists PumpLists(V& v)
{
    PageLists p;
    p.create = {
        ReadOnly(v.m_pEdit2327, 2327, CRect(150, 260, 250, 282)),
        ReadOnly(v.m_pEdit2328, 2328, CRect(260, 260, 360, 282)),
        ReadOnly(v.m_pEdit2329, 2329, CRect(370, 260, 460, 282)),
        ReadOnly(v.m_pEdit2332, 2332, CRect(475, 260, 555, 282)),
        ReadOnly(v.m_pEdit2331, 2331, CRect(565, 260, 665, 282)),
        ReadOnly(v.m_pEdit2330, 2330, CRect(690, 260, 810, 282)),
        ReadOnly(v.m_pEdit2405, 2405, CRect(820, 260, 940, 282)),
        Edit(v.m_pEdit2384, 2384, CRect(690, 325, 770, 347), 8),
        ReadOnly(v.m_pEdit2383, 2383, CRect(790, 325, 930, 347)),
        Combo(v.m_pCombo2324, 2324, CRect(220, 185, 340, 0)),
    };
    // Ten rows 22 pixels apart; each Step label is 14 high within its 22-pixel row.
    for (int r = 0; r < 10; ++r) {
        const int top = 340 + 22 * r;
        auto row = [top](int left, int right) { return CRect(left, top, right, top + 22); };
        p.create.push_back(ReadOnly(v.m_pEdit2333[r], 2333 + r, row(40, 140)));
        p.create.push_back(ReadOnly(v.m_pEdit2343[r], 2343 + r, row(155, 245)));
        p.create.push_back(ReadOnly(v.m_pEdit2353[r], 2353 + r, row(260, 380)));
        p.create.push_back(ReadOnly(v.m_pEdit2363[r], 2363 + r, row(390, 510)));
        p.create.push_back({SlotOf(v.m_pStatic3300[r]), 3300u + r, kChild | WS_GROUP | SS_LEFT,
                            CRect(520, top, 580, top + 14), 0, &v.m_fontArial20, "Step"});
        p.create.push_back(ReadOnly(v.m_pEdit2373[r], 2373 + r, row(580, 680)));
    }
    // Same row tops as the first loop, so 2385 and 2395 line up with each step row; they are
    // created after all the step rows.
    for (int r = 0; r < 10; ++r) {
        const int top = 340 + 22 * r;
        p.create.push_back(ReadOnly(v.m_pEdit2385[r], 2385 + r, CRect(690, top, 830, top + 22)));
        p.create.push_back(ReadOnly(v.m_pEdit2395[r], 2395 + r, CRect(850, top, 930, top + 22), 8));
    }

    AddSlots(p.hide, {SlotOf(v.m_pStatic3000), SlotOf(v.m_pEdit1038), SlotOf(v.m_pEdit1039), SlotOf(v.m_pEdit1050),
                      SlotOf(v.m_pEdit1051)});
    // The first nine create entries are the single edits 2327 to 2383 in list order, and the combo
    // at index 9 is added just below, so reordering p.create changes what leaving hides.
    for (size_t i = 0; i < 9; ++i)
        p.hide.push_back(p.create[i].slot); // 2327 to 2383
    AddSlots(p.hide, {SlotOf(v.m_pCombo1052), SlotOf(v.m_pCombo2163), SlotOf(v.m_pCombo2324)});
    AddColumns(p.hide, v.m_pEdit2333, v.m_pEdit2343, v.m_pEdit2353, v.m_pEdit2363, v.m_pStatic3300, v.m_pEdit2373,
               v.m_pEdit2385, v.m_pEdit2395);

    // No Next button here; the page disposes of Back, 2321, 2322, 2422 and Cancel.
    AddSlots(p.dispose, {SlotOf(v.m_pBackButton), SlotOf(v.m_pButton2321), SlotOf(v.m_pButton2322),
                         SlotOf(v.m_pButton2422), SlotOf(v.m_pCancelButton)});
    return p;
}

// The inputs both Status Manager pages hide; `steps` adds the step columns (page 5).
void AddStatusManagerHides(V& v, std::vector<Slot>& hide, bool steps)
{
    // A shared set for both status pages that includes the pump page's single edits and the list
    // page's own entry fields.
    AddSlots(hide, {SlotOf(v.m_pEdit1038),  SlotOf(v.m_pEdit1039),  SlotOf(v.m_pEdit1050), SlotOf(v.m_pEdit1051),
                    SlotOf(v.m_pEdit2327),  SlotOf(v.m_pEdit2328),  SlotOf(v.m_pEdit2329), SlotOf(v.m_pEdit2332),
                    SlotOf(v.m_pEdit2331),  SlotOf(v.m_pEdit2330),  SlotOf(v.m_pEdit2405), SlotOf(v.m_pEdit2426),
                    SlotOf(v.m_pEdit2427),  SlotOf(v.m_pEdit2428),  SlotOf(v.m_pEdit2429), SlotOf(v.m_pEdit2430),
                    SlotOf(v.m_pEdit2540),  SlotOf(v.m_pEdit3333),  SlotOf(v.m_pEdit3334), SlotOf(v.m_pCombo1052),
                    SlotOf(v.m_pCombo2163), SlotOf(v.m_pCombo2324), SlotOf(v.m_pCombo3335)});
    // Only the list page passes true; the graph page's hide list leaves the step columns out.
    if (steps)
        AddColumns(hide, v.m_pEdit2333, v.m_pEdit2343, v.m_pEdit2353, v.m_pEdit2363, v.m_pStatic3300, v.m_pEdit2373);
    AddColumns(hide, v.m_pEdit2385, v.m_pEdit2395, v.m_pEdit2530);
}

void AddStatusManagerButtons(V& v, std::vector<Slot>& dispose, CButton*& screenSwitch)
{
    // `screenSwitch` is the member passed in, 2422 for the list page and 2434 for the graph page;
    // the other eight buttons are the same for both.
    AddSlots(dispose, {SlotOf(v.m_pButton2424), SlotOf(v.m_pButton2425), SlotOf(v.m_pButton2421), SlotOf(screenSwitch),
                       SlotOf(v.m_pButton2423), SlotOf(v.m_pBackButton), SlotOf(v.m_pButton2431),
                       SlotOf(v.m_pButton3332), SlotOf(v.m_pButton2541)});
}

PageLists StatusListLists(V& v)
{
    PageLists p;
    p.create = {
        ReadOnly(v.m_pEdit2426, 2426, CRect(40, 612, 110, 634)),
        Edit(v.m_pEdit2427, 2427, CRect(140, 612, 210, 634), 6),
        ReadOnly(v.m_pEdit2428, 2428, CRect(225, 612, 315, 634)),
        Edit(v.m_pEdit2429, 2429, CRect(445, 582, 535, 604), 15),
        Edit(v.m_pEdit2430, 2430, CRect(445, 612, 515, 634), 6),
        Edit(v.m_pEdit2540, 2540, CRect(555, 582, 695, 604), 15),
        Edit(v.m_pEdit3333, 3333, CRect(740, 556, 790, 578), 5),
        Edit(v.m_pEdit3334, 3334, CRect(800, 556, 860, 578), 10),
        Combo(v.m_pCombo3335, 3335, CRect(860, 556, 940, 0)),
    };
    // Rows 20 pixels apart and 20 high: row 9 spans 520 to 540; these read-only fields still take
    // a 15-character limit.
    for (int r = 0; r < 10; ++r)
        p.create.push_back(ReadOnly(v.m_pEdit2530[r], 2530 + r, CRect(800, 340 + 20 * r, 940, 360 + 20 * r), 15));
    AddStatusManagerHides(v, p.hide, true);
    AddStatusManagerButtons(v, p.dispose, v.m_pButton2422);
    return p;
}

// The graph panes and program buttons: page 6 creates them, page 4's graph
// view borrows them.
void AddGraphControls(V& v, std::vector<Slot>& list)
{
    // The three panes, then every element of the program-button array, each by member address.
    AddSlots(list, {SlotOf(v.m_pStatic3001), SlotOf(v.m_pStatic3002), SlotOf(v.m_pStatic3005)});
    AddColumn(list, v.m_pButton3310);
}

PageLists StatusGraphLists(V& v)
{
    PageLists p;
    // p.create stays empty: CreateStatusGraphInputs creates these controls itself, because the
    // pane surfaces must be made between the panes and the buttons.
    AddGraphControls(v, p.hide);
    AddStatusManagerHides(v, p.hide, false);
    AddStatusManagerButtons(v, p.dispose, v.m_pButton2434);
    return p;
}

// The creation rectangles of the panes 3001, 3002 and 3005.
const CRect kPaneRects[3] = {CRect(10, 340, 470, 560), CRect(470, 300, 570, 560), CRect(10, 300, 470, 340)};

void CreateInputs(V& v, const PageLists& lists)
{
    for (const Input& in : lists.create)
        CreateInput(in, v);
}

void LeavePage(V& v, const PageLists& lists)
{
    // Page 10 is set on every leave, before the labels, inputs and buttons go.
    v.m_nCurrentPage = 10;
    v.DestroyPageLabels();
    // Hidden inputs stay created for the next visit, while the dispose list's buttons are disposed
    // of.
    for (const Slot& slot : lists.hide)
        Hide(slot);
    for (const Slot& slot : lists.dispose)
        Dispose(slot);
}

void DestroyInputs(V& v, const PageLists& lists)
{
    // Teardown sets page 0 and disposes of the hide list as well as the dispose list.
    v.m_nCurrentPage = 0;
    for (const Slot& slot : lists.hide)
        Dispose(slot);
    for (const Slot& slot : lists.dispose)
        Dispose(slot);
}

} // namespace

void CNUVOLEXView::CreateHeaderInputs()
{
    CreateInputs(*this, HeaderLists(*this));
}

void CNUVOLEXView::CreateGroupsInputs()
{
    CreateInputs(*this, GroupsLists(*this));
}

void CNUVOLEXView::CreateAnimalsInputs()
{
    CreateInputs(*this, AnimalsLists(*this));
}

void CNUVOLEXView::CreatePumpInputs()
{
    CreateInputs(*this, PumpLists(*this));
}

void CNUVOLEXView::CreateStatusListInputs()
{
    CreateInputs(*this, StatusListLists(*this));
}

void CNUVOLEXView::CreateStatusGraphInputs()
{
    CStatic** panes[3] = {&m_pStatic3001, &m_pStatic3002, &m_pStatic3005};
    std::vector<Input> create;
    for (int i = 0; i < 3; ++i)
        create.push_back({SlotOf(*panes[i]), i == 2 ? 3005u : 3001u + i, kChild | SS_BLACKFRAME, kPaneRects[i]});
    for (const Input& in : create)
        CreateInput(in, *this);
    // The panes' drawing surfaces, right after the panes.
    CreateGraphPaneDCs();
    static const char* const kNumbers[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    // Program buttons are 20 wide and 39 apart: r = 9 spans 425 to 445; a button that already
    // exists is left unchanged by CreateInput.
    for (int r = 0; r < 10; ++r) {
        CreateInput({SlotOf(m_pButton3310[r]), 3310u + r, kChild | WS_GROUP | BS_OWNERDRAW,
                     CRect(74 + 39 * r, 300, 94 + 39 * r, 314), 0, &m_fontSmall, kNumbers[r]},
                    *this);
    }
}

void CNUVOLEXView::LeaveHeaderPage()
{
    LeavePage(*this, HeaderLists(*this));
}

void CNUVOLEXView::LeaveGroupsPage()
{
    LeavePage(*this, GroupsLists(*this));
}

void CNUVOLEXView::LeaveAnimalsPage()
{
    LeavePage(*this, AnimalsLists(*this));
}

void CNUVOLEXView::LeavePumpPage()
{
    // PumpLists does not name the panes or program buttons, so LeavePage leaves them to the steps
    // below.
    LeavePage(*this, PumpLists(*this));
    // The graph view of this page borrowed the panes and program buttons:
    // they go back, hidden, to where page 6 shows them.
    CStatic* panes[3] = {m_pStatic3001, m_pStatic3002, m_pStatic3005};
    for (int i = 0; i < 3; ++i) {
        if (!panes[i]) continue;
        panes[i]->ShowWindow(SW_HIDE);
        // Moved back to the rectangle they were created with; a null pane is skipped.
        panes[i]->MoveWindow(kPaneRects[i]);
    }
    for (CButton* button : m_pButton3310) {
        if (button) button->ShowWindow(SW_HIDE);
    }
}

void CNUVOLEXView::LeaveStatusListPage()
{
    LeavePage(*this, StatusListLists(*this));
    // Page 5 may have opened the first start field for an entry; page 4 shows it read-only.
    if (m_pEdit2353[0]) m_pEdit2353[0]->SetReadOnly(TRUE);
}

void CNUVOLEXView::LeaveStatusGraphPage()
{
    LeavePage(*this, StatusGraphLists(*this));
}

void CNUVOLEXView::DestroyHeaderInputs()
{
    DestroyInputs(*this, HeaderLists(*this));
}

void CNUVOLEXView::DestroyGroupsInputs()
{
    DestroyInputs(*this, GroupsLists(*this));
}

void CNUVOLEXView::DestroyAnimalsInputs()
{
    DestroyInputs(*this, AnimalsLists(*this));
}

void CNUVOLEXView::DestroyPumpInputs()
{
    PageLists lists = PumpLists(*this);
    // The pump lists do not name the borrowed graph controls; adding them to the hide list makes
    // this teardown dispose of them too.
    AddGraphControls(*this, lists.hide);
    DestroyInputs(*this, lists);
}

void CNUVOLEXView::DestroyStatusListInputs()
{
    DestroyInputs(*this, StatusListLists(*this));
}

void CNUVOLEXView::DestroyStatusGraphInputs()
{
    DestroyInputs(*this, StatusGraphLists(*this));
}
