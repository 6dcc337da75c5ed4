// IDs of the receiver's dialog templates, menu, controls and menu commands.
#pragma once

namespace resources {

inline constexpr int MainMenu = 102;
inline constexpr int MainDialog = 103;
inline constexpr int AboutDialog = 104;
inline constexpr int ParametersDialog = 105;
inline constexpr int LimitsDialog = 106;

// Main window.
inline constexpr int SpectrumFrame = 1001;
inline constexpr int StartStopButton = 1003;
inline constexpr int DeviceList = 1004;
inline constexpr int ActualEdit = 1006;
inline constexpr int DecodedEdit = 1007;
inline constexpr int ThresholdEdit = 1008;
inline constexpr int ThresholdScroll = 1011;
inline constexpr int DecoderWindowEdit = 1015;
inline constexpr int HistoryList = 1017;
// The strip just below SpectrumFrame, as wide: the spectrum's axes, drawn by the spectrum view.
inline constexpr int SpectrumAxis = 1042;
// The line below the other controls: the silence and the alarms in force.
inline constexpr int StatusText = 1040;
// The status strip's two rows below it: the input and its state, the level meter, the dropped
// audio blocks; the last frame, the frames logged today and the log's path.
inline constexpr int InputStateText = 1050;
inline constexpr int LevelText = 1051;
inline constexpr int DroppedText = 1052;
inline constexpr int LastFrameText = 1053;
inline constexpr int LogSummaryText = 1054;

// The main window's five parameter rows, in row order.
struct ParameterRowIds {
    int nameLabelId;
    int unitsLabelId;
    int valueEditId;
};
inline constexpr ParameterRowIds MainWindowParameterRows[5] = {
    {1019, 1021, 1020}, {1022, 1023, 1024}, {1025, 1026, 1027}, {1028, 1029, 1030}, {1034, 1035, 1036},
};

// Menu 102.
inline constexpr int AboutCommand = 40001;
inline constexpr int ExitCommand = 40003;
inline constexpr int ParametersCommand = 40004;
inline constexpr int LimitsCommand = 40005;

// Parameters dialog: the NumParameters edit, and the name, offset, multiplier and units edits
// of parameter n (1 to 5) at FirstParameterEdit + 4 * (n - 1) + 0, 1, 2, 3.
inline constexpr int NumParametersEdit = 1038;
inline constexpr int FirstParameterEdit = 1018;

// Limits dialog: the name label, and the low, high and deadband edits of parameter n (1 to 5) at
// FirstLimitControl + 4 * (n - 1) + 0, 1, 2, 3; the silence time's edit, in minutes.
inline constexpr int FirstLimitControl = 1101;
inline constexpr int SilenceMinutesEdit = 1121;

} // namespace resources
