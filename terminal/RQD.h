#pragma once

// The non-conformance report (RQD) button and the engineering consultation link.
namespace terminal {

// Whether the site lets the terminal create a non-conformance report for a new appointment
// (setting QX_TEMP_RQD_COLETOR "1"); otherwise the button is switched off until one is open.
bool rqd_no_coletor();

} // namespace terminal
