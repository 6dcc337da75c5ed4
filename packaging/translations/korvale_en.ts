<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English for the texts of the dialog and menu templates (src/resources/dialogs.cpp), whose
     original texts are Chinese. The templates are data, not tr() calls, so this file is kept by
     hand: one context per template ("dialog ID", "menu ID"), the source exactly as the template
     has it. A label's English must fit the label's box in the dialog font; a menu entry keeps its
     access key. Texts already in English (&Start, the About box's notices) have no entry. -->
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>dialog 103</name>
    <!-- the main window -->
    <message>
        <source>声卡设备</source>
        <translation>Sound card</translation>
    </message>
    <message>
        <source>DTMF 已确认编码 (actual)</source>
        <translation>DTMF confirmed codes (actual)</translation>
    </message>
    <message>
        <source>阈值</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>DTMF 已确认编码 (解码)</source>
        <translation>DTMF confirmed codes, decoded</translation>
    </message>
    <message>
        <source>译码器窗口</source>
        <translation>Decoder window</translation>
    </message>
    <message>
        <source>译码器历史纪录</source>
        <translation>Decoder history</translation>
    </message>
    <message>
        <source>波普</source>
        <translation>Spectrum</translation>
    </message>
    <message>
        <source>名称 1</source>
        <translation>Name 1</translation>
    </message>
    <message>
        <source>名称 2</source>
        <translation>Name 2</translation>
    </message>
    <message>
        <source>名称 3</source>
        <translation>Name 3</translation>
    </message>
    <message>
        <source>名称 4</source>
        <translation>Name 4</translation>
    </message>
    <message>
        <source>名称 5</source>
        <translation>Name 5</translation>
    </message>
    <message>
        <source>单位 1</source>
        <translation>Units 1</translation>
    </message>
    <message>
        <source>单位 2</source>
        <translation>Units 2</translation>
    </message>
    <message>
        <source>单位 3</source>
        <translation>Units 3</translation>
    </message>
    <message>
        <source>单位 4</source>
        <translation>Units 4</translation>
    </message>
    <message>
        <source>单位 5</source>
        <translation>Units 5</translation>
    </message>
</context>
<context>
    <name>menu 102</name>
    <!-- the main window's menu -->
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>退出(&amp;x)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>工具(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>参数(&amp;P)...</source>
        <translation>&amp;Parameters...</translation>
    </message>
    <message>
        <source>限值(&amp;L)...</source>
        <translation>&amp;Limits...</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于(&amp;A) KORVALE</source>
        <translation>&amp;About KORVALE</translation>
    </message>
</context>
<context>
    <name>dialog 104</name>
    <!-- the About box -->
    <message>
        <source>关于 KORVALE</source>
        <translation>About KORVALE</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>dialog 105</name>
    <!-- the Parameters dialog -->
    <message>
        <source>KORVALE 参数</source>
        <translation>KORVALE Parameters</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>参数的个数用于解码和显示</source>
        <translation>Number of parameters in use</translation>
    </message>
    <message>
        <source>参数 1</source>
        <translation>Parameter 1</translation>
    </message>
    <message>
        <source>参数 2</source>
        <translation>Parameter 2</translation>
    </message>
    <message>
        <source>参数 3</source>
        <translation>Parameter 3</translation>
    </message>
    <message>
        <source>参数 4</source>
        <translation>Parameter 4</translation>
    </message>
    <message>
        <source>参数 5</source>
        <translation>Parameter 5</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>偏移量</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>乘数</source>
        <translation>Factor</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Units</translation>
    </message>
</context>
<context>
    <name>dialog 106</name>
    <!-- the Limits dialog -->
    <message>
        <source>KORVALE 限值</source>
        <translation>KORVALE Limits</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>下限</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>High</translation>
    </message>
    <message>
        <source>死区</source>
        <translation>Deadband</translation>
    </message>
    <message>
        <source>参数 1</source>
        <translation>Parameter 1</translation>
    </message>
    <message>
        <source>参数 2</source>
        <translation>Parameter 2</translation>
    </message>
    <message>
        <source>参数 3</source>
        <translation>Parameter 3</translation>
    </message>
    <message>
        <source>参数 4</source>
        <translation>Parameter 4</translation>
    </message>
    <message>
        <source>参数 5</source>
        <translation>Parameter 5</translation>
    </message>
    <message>
        <source>静默时间 (分钟)</source>
        <translation>Silence time (minutes)</translation>
    </message>
</context>
</TS>
