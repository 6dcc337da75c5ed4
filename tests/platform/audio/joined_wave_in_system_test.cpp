// Two wave-input systems as one device list: the first's devices, then the second's numbered
// on; each open device closed by the system that opened it.
#include "platform/audio/joined_wave_in_system.h"

#include "support/fake_wave_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

void Ignore(WaveInHandle, std::uint32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}

TEST(JoinedWaveInSystem, ListsAndOpensTheFirstSystemsDevicesThenTheSeconds)
{
    FakeWaveInSystem machine;
    machine.addDevice("default", true);
    machine.addDevice("hw:1", true);
    FakeWaveInSystem recordings;
    recordings.addDevice("telemetry.wav", true);
    JoinedWaveInSystem joined(machine, recordings);

    ASSERT_EQ(joined.deviceCount(), 3u);
    const struct {
        std::uint32_t id;
        std::string name;
        FakeWaveInSystem* part;
    } cases[] = {
        {0, "default", &machine},
        {WAVE_MAPPER, "default", &machine},
        {1, "hw:1", &machine},
        {2, "telemetry.wav", &recordings},
    };
    for (const auto& c : cases) {
        WaveInCaps caps;
        ASSERT_EQ(joined.deviceCaps(c.id, caps), MMSYSERR_NOERROR) << c.id;
        EXPECT_EQ(caps.name, c.name);
        const int before = c.part->openCalls();
        WaveInHandle device = nullptr;
        ASSERT_EQ(joined.open(&device, c.id, WaveFormat{}, Ignore, 0), MMSYSERR_NOERROR) << c.id;
        EXPECT_EQ(c.part->openCalls(), before + 1) << c.name << " is opened by its own system";
        EXPECT_EQ(device, c.part->lastDevice());
        EXPECT_EQ(joined.close(device), MMSYSERR_NOERROR);
        EXPECT_EQ(joined.close(device), MMSYSERR_INVALPARAM) << "closed once";
    }
    WaveInCaps caps;
    EXPECT_EQ(joined.deviceCaps(3, caps), MMSYSERR_BADDEVICEID);
    WaveInHandle device = nullptr;
    EXPECT_EQ(joined.open(&device, 3, WaveFormat{}, Ignore, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(machine.openCalls() + recordings.openCalls(), 4);
}

} // namespace
