/*
 * Runs the MCI device wrapper against a recorder that logs each command it is sent and can be told
 * to fail the next one. Most tests make a few calls and then compare the log, which shows the
 * order of the commands and whether the device or the element received them. Where closing
 * matters, the wrapper lives in an inner block, so that what its destructor sends is in the log
 * before the comparison. The last suite checks the error box instead, through the core
 * environment's log.
 */
#include "platform/MciDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/RecordingMci.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;
using Sent = RecordingMci::Sent;

MciOpenParms CdAudio() {
    MciOpenParms parms;
    parms.lpstrDeviceType = "cdaudio";
    return parms;
}

TEST(MciDeviceTest, TheTrayIsMovedByOpeningSettingAndClosingTheDevice) {
    RecordingMci mci;
    {
        MciDevice device(mci);
        MciOpenParms open = CdAudio();
        ASSERT_EQ(device.OpenDevice(MCI_OPEN_TYPE, &open), 0u);
        // The recorder numbers its opens from 1, so the ids in the expected logs follow the order
        // of the opens.
        EXPECT_EQ(device.deviceId, 1u);
        MciSetParms set;
        EXPECT_EQ(device.Set(MCI_SET_DOOR_OPEN, &set), 0u) << "no element: the device takes it";
        EXPECT_EQ(device.CloseDevice(), 0u);
        EXPECT_EQ(device.deviceId, 0u);
        EXPECT_EQ(device.CloseDevice(), 0u) << "nothing open, nothing sent";
    }
    // Each entry is the id addressed, the command, its flags and the device type text; an open
    // goes to id 0. Three entries only: neither the second CloseDevice nor the destructor sends
    // anything once deviceId is 0.
    EXPECT_EQ(mci.sent, (std::vector<Sent>{{0, MCI_OPEN, MCI_OPEN_TYPE, "cdaudio"},
                                           {1, MCI_SET, MCI_SET_DOOR_OPEN, ""},
                                           {1, MCI_CLOSE, MCI_WAIT, ""}}));
}

TEST(MciDeviceTest, OpeningAgainClosesTheOldOneFirstAndTheEndClosesBoth) {
    RecordingMci mci;
    {
        MciDevice device(mci);
        MciOpenParms open = CdAudio();
        device.OpenDevice(MCI_OPEN_TYPE, &open);
        MciOpenParms element;
        ASSERT_EQ(device.OpenElement(MCI_OPEN_ELEMENT, &element), 0u);
        // The device has id 1 and the first element id 2. Opening again closes 2 before the new
        // element gets id 3, so no element is left open without an owner.
        ASSERT_EQ(device.OpenElement(MCI_OPEN_ELEMENT, &element), 0u);
        EXPECT_EQ(device.elementId, 3u);
        MciSetParms set;
        // With an element open, Set goes to element 3; in the previous test, with none open, it
        // went to the device.
        device.Set(0, &set);
        MciStatusParms status;
        mci.statusValue = 42;
        uintptr_t value = 0;
        device.Status(MCI_STATUS_ITEM, &status, &value);
        EXPECT_EQ(value, 42u);
        device.Play(0, nullptr);
    }
    // The last two entries come from the destructor, which closes device 1 before element 3.
    EXPECT_EQ(mci.sent, (std::vector<Sent>{{0, MCI_OPEN, MCI_OPEN_TYPE, "cdaudio"},
                                           {1, MCI_OPEN, MCI_OPEN_ELEMENT, ""},
                                           {2, MCI_CLOSE, MCI_WAIT, ""},
                                           {1, MCI_OPEN, MCI_OPEN_ELEMENT, ""},
                                           {3, MCI_SET, 0, ""},
                                           {3, MCI_STATUS, MCI_STATUS_ITEM, ""},
                                           {3, MCI_PLAY, 0, ""},
                                           {1, MCI_CLOSE, MCI_WAIT, ""},
                                           {3, MCI_CLOSE, MCI_WAIT, ""}}));
}

TEST(MciDeviceTest, AFailedOpenLeavesNothingOpen) {
    RecordingMci mci;
    MciDevice device(mci);
    mci.FailNext(MCI_OPEN, MCIERR_INVALID_DEVICE_NAME);
    MciOpenParms open = CdAudio();
    // Preset so that an id copied from the parameters in spite of the failure would show up as 9
    // in deviceId.
    open.wDeviceID = 9;
    EXPECT_EQ(device.OpenDevice(MCI_OPEN_TYPE, &open), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(device.deviceId, 0u);
    // Starts non-zero, so that the 0 below proves the failed Open wrote it.
    uint32_t id = 5;
    mci.FailNext(MCI_OPEN, MCIERR_HARDWARE);
    EXPECT_EQ(MciDevice::Open(mci, 0, &open, &id), MCIERR_HARDWARE);
    EXPECT_EQ(id, 0u);
}

TEST(MciDeviceTest, RectanglesTravelAsWidthAndHeightOnlyWithTheRectangleFlag) {
    RecordingMci mci;
    MciDevice device(mci);
    MciRectParms put;
    // The order is left, top, right, bottom. The width 10 - 30 = -20 is sent as 20, and the height
    // is 25 - 5 = 20. Turning the size back into edges gives right = 30 + 20 = 50, which is why 10
    // comes back as 50.
    put.rc[0] = 30, put.rc[1] = 5, put.rc[2] = 10, put.rc[3] = 25;  // right lies left of left
    device.Put(MCI_RECT, &put);
    EXPECT_EQ(std::vector<int32_t>(put.rc, put.rc + 4), (std::vector<int32_t>{30, 5, 50, 25}))
        << "given back as it was, save that a negative width comes back positive";
    device.Update(MCI_RECT, &put);
    // Without MCI_RECT no rectangle is sent, so the recorder holds only the two from the calls
    // above.
    device.Put(0, &put);
    EXPECT_EQ(mci.rectsSent, (std::vector<std::vector<int32_t>>{{30, 5, 20, 20}, {30, 5, 20, 20}}));

    // The device answers with an origin and a size. Where turns them into edges for the Rect, 4 +
    // 100 = 104 and 6 + 50 = 56, but leaves the width and height in the parameters.
    mci.whereRect[0] = 4, mci.whereRect[1] = 6, mci.whereRect[2] = 100, mci.whereRect[3] = 50;
    MciRectParms where;
    Rect answered;
    device.Where(MCI_RECT, &where, answered);
    EXPECT_EQ(answered, Rect(4, 6, 104, 56));
    EXPECT_EQ(where.rc[2], 100);
}

TEST(MciDeviceTest, BigEndianValuesAreSwappedIntoPlace) {
    EXPECT_EQ(MciDevice::Swap16(0x1234), 0x3412);
    EXPECT_EQ(MciDevice::Swap32(0x12345678u), 0x78563412u);
    // The halves stay where they are and only the bytes inside each swap: 0x1234 becomes 0x3412
    // and 0x5678 becomes 0x7856.
    EXPECT_EQ(MciDevice::SwapWithinHalves(0x12345678u), 0x34127856u);
    // Four big-endian bytes, then two: 0x000186A0 is 100000 and 0x0258 is 600.
    const uint8_t record[6] = {0x00, 0x01, 0x86, 0xA0, 0x02, 0x58};
    EXPECT_EQ(MciDevice::DecodeSixByteRecord(record), (MciDevice::SixByteRecord{100000u, 600}));
}

struct ReportCase {
    const char* name;
    uint32_t command;
    const char* text;
};

class MciReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(MciReportTest, ShowsTheCommandsNameAndTheErrorsText) {
    FakeCoreEnvironment environment;
    RecordingMci mci;
    mci.SetErrorText(MCIERR_HARDWARE, "The device is not ready.");
    MciDevice device(mci);
    device.ReportError(0, GetParam().command);
    EXPECT_TRUE(environment.Scripted().Log().empty()) << "no error, no box";
    device.ReportError(MCIERR_HARDWARE, GetParam().command);
    // Stops the test here if there is no box, since the next line indexes the log.
    ASSERT_EQ(environment.Scripted().Log().size(), 1u);
    const auto& shown = environment.Scripted().Log()[0];
    EXPECT_EQ(shown.text, GetParam().text);
    EXPECT_EQ(shown.caption, "Kestro");
    EXPECT_EQ(shown.icon, DialogIcon::Error);
}

// Not every command has a name in the report: MCI_SET and MCI_STATUS are valid commands, yet both
// show as "Unknown Command".
INSTANTIATE_TEST_SUITE_P(
    Commands, MciReportTest,
    testing::Values(ReportCase{"Open", MCI_OPEN, "MCI_OPEN \n\nThe device is not ready."},
                    ReportCase{"Resume", MCI_RESUME, "MCI_RESUME \n\nThe device is not ready."},
                    ReportCase{"SetIsUnknown", MCI_SET, "Unknown Command \n\nThe device is not ready."},
                    ReportCase{"StatusIsUnknown", MCI_STATUS, "Unknown Command \n\nThe device is not ready."}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

}  // namespace
