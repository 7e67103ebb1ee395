#include "RunCommand.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include "BatchOptions.h"
#include "CellForm.h"
#include "RasterLayer.h"

namespace trevolin {

namespace {

// A decimal text of the window, written with the locale's separator, as the
// batch tool reads it: with a dot.
std::string DotDecimal(const QLineEdit* edit, char separator) {
  std::string text = edit->text().toStdString();
  for (char& c : text) {
    if (c == separator) c = '.';
  }
  return text;
}

TSteering Steering(const TForm1& form) {
  if (form.rb_rulette->isChecked()) return TSteering::Roulette;
  if (form.rb_hill->isChecked()) return TSteering::HillClimb;
  return TSteering::Random;
}

// The run the panel shows, as the batch tool's options. The sizes are the
// setup's, which later edits of their fields do not change.
TBatchOptions PanelRun(const TForm1& form) {
  const TWorld& world = form.World;
  const TRasterLayer& cells = RasterOf(world.CellLayer);
  TBatchOptions options;
  TBatchParameters& p = options.Parameters;
  p.Agents = static_cast<std::int32_t>(world.Agents.size());
  p.CellSize = world.CellSize;
  p.Threshold = form.TrB_threshPosition();
  p.Wiggle = form.SB_wigglePosition();
  p.Mode = Steering(form);
  p.Diffuse = DotDecimal(form.E_diffuse, form.DecimalSeparator());
  p.Noise = DotDecimal(form.E_noise, form.DecimalSeparator());
  p.DScale = DotDecimal(form.E_dScale, form.DecimalSeparator());
  p.Width = cells.Width();
  p.Height = cells.Height();
  options.Steps = world.StepCount;
  return options;
}

}  // namespace

QString ShellWord(const QString& text) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.,:/=+-]+$"));
  if (plain.match(text).hasMatch()) return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString BatchCommand(const TForm1& form) {
  const TBatchOptions options = PanelRun(form);
  QString command = QStringLiteral("trevolin-batch");
  for (const TRunOption& option : RunOptions()) {
    command += QLatin1Char(' ') + QString::fromLatin1(option.Option.Name) + QLatin1Char(' ') +
               ShellWord(QString::fromStdString(option.Text(options)));
  }
  command += QStringLiteral(" --seed %1 --png %2")
                 .arg(form.SetupSeed())
                 .arg(ShellWord(PictureFileName(form.World.StepCount)));
  return command;
}

}  // namespace trevolin
