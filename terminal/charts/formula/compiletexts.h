#pragma once

#include <string>

// The pieces the compiler's messages are made of (UTF-8): "第 " + line + " 行:" + "括号不配匹"
// and the like. A message is put together from them around the line number and the function's
// name, so each piece can be put into the user's language on its own; the chart control does
// that from the text table. The built-in Chinese pieces are the defaults.
struct TCompileTexts
{
    std::string EmptyProgram = "程序长度不能为空!";
    std::string LineBefore = "第 ";
    std::string LineAfter = " 行:";
    std::string Brackets = "括号不配匹";
    std::string Operators = "运算符不配匹!";
    std::string FunctionLineBefore = "第";
    std::string FunctionLineAfter = "行 函数:";
    std::string NotSupported = " 尚不支持!";
};
