// The shipped menu screens as the build writes them: every button, and the keyboard's highlight
// ring round it (16 units wider on every side, where the backdrop carries one), lies wholly inside
// a panel of its backdrop or wholly outside every panel, so nothing the player picks sticks out of
// the panel it belongs to. The geometry is what the interface loader reads from the files.
#include "InterfaceTestSupport.h"

#include "interface/PButton.h"

namespace {

struct SPRect {
    float left, top, right, bottom;
    bool Inside(const SPRect& outer) const
    {
        return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
    }
    bool Apart(const SPRect& other) const
    {
        return right <= other.left || left >= other.right || bottom <= other.top || top >= other.bottom;
    }
};

constexpr float kRing = 16.0f;

SPRect RectOf(const CPWindow& window, float grow)
{
    return {window.GetX() - grow, window.GetY() - grow, window.GetX() + window.GetWidth() + grow,
            window.GetY() + window.GetHeight() + grow};
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ScreenLayoutTest : public CPInterfaceScriptTest {};

TEST_F(ScreenLayoutTest, ButtonsAndTheirHighlightsStayInsideTheirPanels)
{
    const struct {
        const char* front;
        const char* back;
    } kScreens[] = {{"menu", "menuback"},       {"briefing", "briefingback"}, {"briefing", "briefing2back"},
                    {"briefing", "briefing3back"}, {"pause", "pauseback"}, {"win", "winback"},
                    {"lose", "loseback"},       {"shop", "shopback"},         {"saves", "loadback"},
                    {"saves", "saveback"},      {"options", "optionsback"},   {"scores", "scoresback"}};
    for (const auto& screen : kScreens) {
        SCOPED_TRACE(std::string(screen.front) + " over " + screen.back);
        const std::string backText = ReadStagedFile(std::string("Data/Interface/") + screen.back + "1024.int");
        const std::string frontText = ReadStagedFile(std::string("Data/Interface/") + screen.front + "1024.int");
        ASSERT_FALSE(backText.empty());
        ASSERT_FALSE(frontText.empty());
        CPInterface* back = Make(backText);
        CPInterface* front = Make(frontText);

        std::vector<SPRect> panels;
        bool ringed = false;
        for (const CPPtr<CPWindow>& window : back->GetElements()) {
            if (EndsWith(window->GetName(), "panel"))
                panels.push_back(RectOf(*window, 0.0f));
            ringed = ringed || window->GetName().rfind("focus", 0) == 0;
        }
        ASSERT_FALSE(panels.empty());
        int buttons = 0;
        for (const CPPtr<CPWindow>& element : front->GetElements()) {
            if (!dynamic_cast<CPButton*>(element.Get()))
                continue;
            ++buttons;
            for (float grow : {0.0f, ringed ? kRing : 0.0f}) {
                const SPRect rect = RectOf(*element, grow);
                for (const SPRect& panel : panels)
                    EXPECT_TRUE(rect.Inside(panel) || rect.Apart(panel))
                        << element->GetName() << (grow > 0.0f ? "'s highlight" : "") << " from (" << rect.left
                        << ", " << rect.top << ") to (" << rect.right << ", " << rect.bottom
                        << ") crosses the edge of the panel from (" << panel.left << ", " << panel.top << ") to ("
                        << panel.right << ", " << panel.bottom << ")";
            }
        }
        EXPECT_GT(buttons, 0);
    }
}

} // namespace
