// The opening screen as the user must see it, row by row, written out by
// hand from the layout so that the drawing code is checked against it.
#pragma once

#include <string>
#include <vector>

namespace korvale::testing {

inline std::string help_column(std::string left, const std::string& box) {
    left.resize(34, ' ');
    return left + box;
}

// All 25 rows (without trailing blanks) with the given coordinate and result
// texts and the prompt row.
struct ScreenRows {
    std::string from_lat = "<1> FROM lat =    0. 0. 0.0";
    std::string from_lng = "<2> FROM lng =    0. 0. 0.0";
    std::string to_lat = "<3> TO   lat =    0. 0. 0.0";
    std::string to_lng = "<4> TO   lng =    0. 0. 0.0";
    std::string km = " Distance km =      0.00";
    std::string m = "          m  =             0.00";
    std::string mi = "          mi =      0.00";
    std::string ft = "          ft =             0.00";
    std::string bearing = " Bearing deg =      0.00";
    // "clrcmd" blanks the whole prompt row before the prompt is written.
    std::string prompt_row = "ENTER <1>FROM lat, <2>FROM lng, <3>TO lat <4>TO lng or <Q> to Quit:";

    std::vector<std::string> rows() const {
        return {
            "",
            " KORVALE      +++ Distance Between Two GPS Geographic Locations +++",
            " <Based on DIVEZE of the FCC LPFM demo/example programs.  KORVALE 2026>",
            "",
            help_column("", "+-------------------------------------------+"),
            help_column(from_lat, "| GPS receivers can now provide Estimated   |"),
            help_column("", "| Positional Errors of 3-4 m. But the lat   |"),
            help_column(from_lng, "| and lng positions are given to the 0.1    |"),
            help_column("", "| degree, which is a location error of less |"),
            help_column("", "| than 3 meterrs.  Confirm this by actual   |"),
            help_column(to_lat, "| measurements of short distances. This GPS |"),
            help_column("", "| utility can be used to estimate, or con-  |"),
            help_column(to_lng, "| firm short distances and bearings on the  |"),
            help_column("", "| ground -- surveyor like.  KORVALE.EXE cal-|"),
            help_column("", "| such short distances and bearings by using|"),
            help_column(km, "| lat and lng data entered to the 0.1 of a  |"),
            help_column(m, "| degree.                                   |"),
            help_column(mi, "|                                           |"),
            help_column(ft, "| Flat-earth distance of 47 CFR 73.208(c);  |"),
            help_column("", "| bearing in degrees clockwise from north.  |"),
            help_column(bearing, "| KORVALE, the text-console edition, 2026.  |"),
            prompt_row,
            "",
            "",
            "   ***  ENTER Location Data in DDD MM SS.S or DDDMMSS.S format ***",
        };
    }
};

}  // namespace korvale::testing
