// The main window's remembered choices: the input device, the threshold factor and the talk-off
// guard, each at the window's creation the one the program's options give, else the stored one
// (settings/stored_choices.h). What the options give is stored as a choice made in the window
// is, and a device chosen in the list is stored as it is chosen. A stored device that is not
// listed any more gives the first one, and the status line says so (the status strip's input
// field keeps saying it until another device is chosen); the stored name is kept for when the
// device comes back.
#pragma once

#include "context/decoder_context.h"
#include "platform/window/window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The device to select at the window's creation, by its whole name as the device list shows it
// (Windows-1252); empty (the default): the stored one.
void KeepGivenDevice(std::string_view name);

// The threshold factor from the window's creation on; none (the default): the stored one.
void KeepGivenThresholdFactor(std::optional<std::int32_t> factor);

// Whether Start is pressed once the window is up (not by default).
void KeepStartAtOnce(bool start);

// At creation, before the device list is filled: the threshold factor and the guard into the
// context (`givenGuard` none: the stored one), the given ones stored; the name of the device to
// select.
std::string TakeStartingChoices(DecoderContext& context, platform::WindowHandle window, std::optional<bool> givenGuard);

// After the list is filled with its first entry selected: the device of that name selected, else
// the first one stays, the status line saying that the named device is not there. Returns the
// name when it is not there, else an empty text.
std::string SelectChosenDevice(platform::WindowHandle window, const std::string& name);

// At the end of creation: Start pressed when asked for (posted, so it comes once the window is up).
void StartWhenAsked(platform::WindowHandle window);

// When the list's selection has changed: the selected device stored as the choice.
void StoreSelectedDevice(platform::WindowHandle window);
