/*
 * Lists every picture the program uses with its resource id, whether it is an icon, its size in
 * pixels and a description. The table is a function-local static built on the first call and
 * returned by reference, so all callers share one vector; the picture maker draws the entries in
 * this order.
 */
#include "resources/gui/Pictures.h"

namespace resources {

const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = {
        {128, true, 32, 32, "program icon"},
        {166, false, 500, 500, "splash screen"},
        {173, false, 950, 640, "background of the Header page"},
        {174, false, 950, 640, "background of the Groups page"},
        {175, false, 950, 640, "background of the Animals page"},
        {176, false, 950, 640, "background of the pump schedule page"},
        {177, false, 450, 129, "background of the About box"},
        {180, false, 950, 650, "background of the start page"},
        {181, false, 340, 55, "banner of the Header page"},
        {182, false, 340, 55, "banner of the Groups page"},
        {183, false, 340, 55, "banner of the Animals page"},
        {184, false, 340, 55, "banner of the pump schedule page"},
        {189, true, 32, 32, "USB status OK"},
        {191, true, 32, 32, "USB status problem"},
    };
    return pictures;
}

} // namespace resources
