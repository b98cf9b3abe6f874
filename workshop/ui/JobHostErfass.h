// The main window serving the job window's requests, each by one of its own commands.
#pragma once

#include "bend/ui/Erfass.h"
#include "workshop/Jobs.h"

namespace workshop {

class JobHostErfass : public JobHost {
  public:
    explicit JobHostErfass(bend::Erfass& main) : m_main(main) {}

    void add_job_entry(const QString& name) override { m_main.add_job_entry(name); }
    void show_job(const QString& table) override { m_main.show_job(table); }
    void set_job_number(const QString& name) override { m_main.setJobNumber(name); }
    void take_tube_data_from_current_row() override { m_main.take_tube_data_from_current_row(); }

  private:
    bend::Erfass& m_main;
};

} // namespace workshop
