/*
 * Builds the TOOLS section: one FlatButton per DetailsTool, in DetailsTools::all order, placed in
 * a ToolsGrid. Clicks go through activate to DetailsOperations or out as signals. refresh rebuilds
 * the Conditions from the model and enables each button through DetailsTools::isEnabled, so it has
 * to be called again whenever the model changes. Choosing a folder and both restores are only
 * emitted as signals for the owner of this section to handle.
 */
#include "ui/details/DetailsToolsSection.h"

#include "model/AppModel.h"
#include "ui/details/DetailsOperations.h"
#include "ui/details/ToolsGrid.h"
#include "ui/theme/FlatButton.h"

namespace orvane {

DetailsToolsSection::DetailsToolsSection(const AppModel& model, DetailsOperations& operations, bool increasedContrast,
                                         QWidget* parent)
    : DetailsSection(QStringLiteral("TOOLS"), increasedContrast, parent), m_model(model), m_operations(operations)
{
    m_grid = new ToolsGrid(this);
    for (const DetailsTool tool : DetailsTools::all) {
        auto* button = new FlatButton(DetailsTools::title(tool), m_grid);
        button->setDestructive(DetailsTools::isDestructive(tool));
        // Each lambda captures its own tool by value, so every button activates the tool it was
        // created for.
        connect(button, &QAbstractButton::clicked, this, [this, tool] { activate(tool); });
        m_grid->addButton(button);
        // This map is the tool-to-button table that refresh walks to set each button's enabled
        // state.
        m_buttons[tool] = button;
    }
    content()->addWidget(m_grid);
    // Applies the model's state once at construction, so the buttons do not start out all enabled.
    refresh();
}

void DetailsToolsSection::refresh()
{
    // A settings backup counts only while Balanced is in effect, because otherwise a restore would
    // put nothing back.
    const DetailsTools::Conditions conditions{
        .busy = m_model.busy(),
        .canChangeFiles = m_model.canChangeFiles(),
        .hasSettingsBackup = m_model.backup().has_value() && m_model.balancedInEffect(),
        .hasWorldBackup = m_model.savesBackup().has_value(),
    };
    for (const auto& [tool, button] : m_buttons)
        button->setEnabled(DetailsTools::isEnabled(tool, conditions));
}

void DetailsToolsSection::activate(DetailsTool tool)
{
    switch (tool) {
    case DetailsTool::inspect: m_operations.inspect(); break;
    case DetailsTool::detectMac: m_operations.checkThisMac(); break;
    case DetailsTool::chooseFolder: Q_EMIT chooseFolderRequested(); break;
    case DetailsTool::backUpSettings: m_operations.backUpSettings(); break;
    case DetailsTool::diagnostics: m_operations.writeDiagnostic(); break;
    case DetailsTool::backUpWorlds: m_operations.backUpWorlds(); break;
    case DetailsTool::restoreSettings: Q_EMIT restoreSettingsRequested(); break;
    case DetailsTool::restoreWorlds: Q_EMIT restoreWorldsRequested(); break;
    }
}

} // namespace orvane
